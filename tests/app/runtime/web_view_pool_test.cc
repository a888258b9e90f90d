/*
 * Drives a WebViewPool with real web views in a test window and pages from a local test server.
 * The pool acts on its pages through scripts that finish later, so page effects are awaited with
 * waitForScript or runUntil, while the pool's own flags can often be read at once. Two fixtures
 * build on each other: the first owns the pool and its collaborators, the second adds pages with
 * playable media. Results are read from three places: the pages themselves, the pool's access
 * order and flags, and the playback rate published in nowPlaying_.
 */
#include "app/runtime/web_view_pool.h"

#include <gtest/gtest.h>

#include "tests/app/runtime/web_view_pool_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::runtime {
namespace {

using platform::WebView;
using platform::WebViewPtr;
using testing::evaluate;
using testing::loadAndWait;
using testing::waitForScript;

// The pool sees a change of this flag the next time it asks, so a test can switch other audio on
// and off around a single call.
class FakeAudioSession : public platform::AudioSession {
 public:
  bool otherAudioPlaying = false;
  bool isOtherAudioPlaying() const override { return otherAudioPlaying; }
};

class WebViewPoolTest : public testing::WebViewTest {
 protected:
  // The base class goes first because the server and session it provides are needed to build the
  // pool.
  void SetUp() override {
    testing::WebViewTest::SetUp();
    WebViewPool::Options options;
    options.warmupHtml = "<!doctype html><title>warm</title>";
    options.warmupBaseUri = server().url("/");
    pool_ = std::make_unique<WebViewPool>(session(), audio_, nowPlaying_, options);
  }
  // The pool goes before the base class tears down, since it holds views and was built on that
  // class's session.
  void TearDown() override {
    pool_.reset();
    testing::WebViewTest::TearDown();
  }

  WebViewPool& pool() { return *pool_; }

  // A new view shown in the window and pooled under `id`; the pool holds
  // the only other reference.
  WebView* pooledView(const std::string& id) {
    WebViewPtr view = makeView();
    pool().store(view.get(), id);
    // The caller gets a bare pointer, and the local reference ends here. It may be used only while
    // the pool keeps the view: after an eviction, a replacement or a removal it can dangle.
    return view.get();
  }

  // The pool is declared last and so destroyed first, before the two objects it was given.
  FakeAudioSession audio_;
  platform::NowPlayingCenter nowPlaying_;
  std::unique_ptr<WebViewPool> pool_;
};

TEST_F(WebViewPoolTest, EvictsTheLeastRecentlyUsedViewAndStopsAndDetachesIt) {
  // The held request never completes, so the view stays in the loading state until something stops
  // it.
  server().holdRequests("/slow");
  // The test keeps its own reference to see the evicted view afterwards.
  WebViewPtr first = makeView();
  pool().store(first.get(), "a");
  webkit_web_view_load_uri(first.get(), server().url("/slow").c_str());
  // Waiting for the request to arrive makes sure that the load is really under way when the
  // eviction comes.
  ASSERT_TRUE(testing::runUntil([&] { return server().requestCount("/slow") == 1; }));
  ASSERT_TRUE(webkit_web_view_is_loading(first.get()));

  // With "a" this makes five views, the most the pool keeps here; the sixth, "f", pushes out the
  // oldest.
  for (const char* id : {"b", "c", "d", "e"}) pooledView(id);
  EXPECT_EQ(WebViewPoolProbe::size(pool()), 5u);
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(first.get())), GTK_WIDGET(window().box()));
  pooledView("f");

  EXPECT_EQ(WebViewPoolProbe::size(pool()), 5u);
  EXPECT_EQ(pool().accessOrder(), (std::vector<std::string>{"b", "c", "d", "e", "f"}));
  EXPECT_EQ(pool().webView("a"), nullptr);
  // Stopping is asynchronous; the held request would keep it loading.
  EXPECT_TRUE(testing::runUntil([&] { return !webkit_web_view_is_loading(first.get()); })) << "stopped";
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(first.get())), nullptr) << "detached";

  // The pool kept no reference: dropping the test's own ends the view.
  GWeakRef weak;
  // A weak reference does not keep the view alive, and reading it gives null once the view is
  // gone.
  g_weak_ref_init(&weak, first.get());
  first.reset();
  // Lets queued main loop work finish first, as it could still hold a reference.
  testing::drainMainContext();
  EXPECT_EQ(g_weak_ref_get(&weak), nullptr);
  g_weak_ref_clear(&weak);
}

TEST_F(WebViewPoolTest, NeverEvictsTheMediaPlatformsOrTheViewJustStored) {
  for (const char* id : {"youtube", "ytmusic", "a", "b", "c"}) pooledView(id);
  // A lookup makes "a" the most recently used; PiP calls leave the order.
  ASSERT_NE(pool().webView("a"), nullptr);
  EXPECT_EQ(pool().webView("missing"), nullptr);
  pool().enterPiP("b");
  pool().setPipAppearance(true, "b");
  EXPECT_EQ(pool().accessOrder(), (std::vector<std::string>{"youtube", "ytmusic", "b", "c", "a"}));

  // A sixth view is one too many. "youtube" and "ytmusic" are older but passed over, so "b" goes;
  // "e" then pushes out "c", and "f" pushes out "a".
  pooledView("d");
  EXPECT_EQ(pool().accessOrder(), (std::vector<std::string>{"youtube", "ytmusic", "c", "a", "d"}));
  pooledView("e");
  pooledView("f");
  EXPECT_EQ(pool().accessOrder(), (std::vector<std::string>{"youtube", "ytmusic", "d", "e", "f"}));

  // Storing again under a pooled id replaces the view without eviction.
  WebView* replaced = pool().webView("e");
  WebView* fresh = pooledView("e");
  // Only the pointers are compared, as the old view may be gone. It was still pooled while the new
  // one was created, so the two cannot share an address.
  EXPECT_NE(replaced, fresh);
  EXPECT_EQ(pool().webView("e"), fresh);
  EXPECT_EQ(WebViewPoolProbe::size(pool()), 5u);

  pool().remove("d");
  pool().remove("never-stored");
  // Looking up and storing "e" moved it behind "f", and removing an unknown id changed nothing.
  EXPECT_EQ(pool().accessOrder(), (std::vector<std::string>{"youtube", "ytmusic", "f", "e"}));
}

TEST_F(WebViewPoolTest, PrewarmsOneHiddenViewOutsideThePool) {
  pool().prewarmProcessIfNeeded();
  WebView* warm = WebViewPoolProbe::warmupView(pool());
  ASSERT_NE(warm, nullptr);
  // A second call must keep the existing view rather than start another.
  pool().prewarmProcessIfNeeded();
  EXPECT_EQ(WebViewPoolProbe::warmupView(pool()), warm);
  EXPECT_EQ(WebViewPoolProbe::size(pool()), 0u);
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(warm)), nullptr);
  // The title arrives with the loaded page and is null until then, hence the null check.
  EXPECT_TRUE(testing::runUntil([&] {
    const char* title = webkit_web_view_get_title(warm);
    return title && std::string(title) == "warm";
  }));
}

TEST(WebViewPoolHintPageTest, ConnectsToEveryPlatformHost) {
  std::string page = WebViewPool::connectionHintPage();
  EXPECT_TRUE(page.starts_with("<!doctype html><html><head>\n<link rel=\"dns-prefetch\" href=\"//m.youtube.com\">\n"
                               "<link rel=\"preconnect\" href=\"https://m.youtube.com\" crossorigin>\n"));
  EXPECT_TRUE(page.ends_with("crossorigin>\n</head><body></body></html>"));
  // The last line has no newline, so one is added to the count. The expected total is 25: the
  // opening line, the closing line and 23 lines of hints between them.
  std::size_t lines = std::count(page.begin(), page.end(), '\n') + 1;
  EXPECT_EQ(lines, 1u + 1u + 22u + 1u);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// Media pages without the bootstrap script: the scripts' fallbacks act on
// the elements directly.
class WebViewPoolMediaTest : public WebViewPoolTest {
 protected:
  void SetUp() override {
    WebViewPoolTest::SetUp();
    // A fatal failure in SetUp skips the test body, so a missing media file shows up here and not
    // as a page that never plays.
    ASSERT_TRUE(server().addFile("/tone.ogg", testing::mediaFixturePath("tone.ogg"), "audio/ogg"));
    ASSERT_TRUE(server().addFile("/clip.webm", testing::mediaFixturePath("clip.webm"), "video/webm"));
    // The player's previous and next buttons, as the track commands find
    // them (by class and by label); each click is recorded.
    const std::string controls =
        "<button class=ytp-prev-button onclick=\"skip(-1)\">p</button>"
        "<button aria-label=\"Next track\" onclick=\"skip(1)\">n</button>"
        "<script>window.skips=[];function skip(d){window.skips.push(d);}</script>";
    // Looping keeps a short clip from reaching its end during a test, which would leave it paused.
    server().addPage("/video", "<!doctype html><video src=/clip.webm loop></video><audio src=/tone.ogg loop></audio>" +
                                   controls);
    server().addPage("/audio", "<!doctype html><audio src=/tone.ogg loop></audio>" + controls);
  }

  WebView* loadedView(const std::string& id, const std::string& path) {
    WebView* view = pooledView(id);
    EXPECT_TRUE(loadAndWait(view, server().url(path)));
    // A readyState of 2 means that data for the current position is there. On a page with both
    // elements, querySelector picks the first in document order, here the video.
    EXPECT_TRUE(waitForScript(view, "document.querySelector('video,audio').readyState >= 2"));
    return view;
  }

  // play() clears `paused` before anything is heard or seen, so the position must have moved as
  // well.
  static bool playing(WebView* view) {
    return waitForScript(view, "(function(){var m=document.querySelector('video,audio');"
                               "return !m.paused && m.currentTime > 0;})()");
  }
  // Requires each matching element to be paused; a page with no match passes too.
  static bool paused(WebView* view, const char* selector = "video,audio") {
    return waitForScript(view, std::string("Array.prototype.every.call(document.querySelectorAll('") + selector +
                                   "'),function(m){return m.paused;})");
  }
  // Gives -1 when nothing has been published, which cannot be confused with paused (0) or playing
  // (1).
  double rate() const { return nowPlaying_.info.get() ? nowPlaying_.info.get()->playbackRate : -1; }
};

TEST_F(WebViewPoolMediaTest, PlaysPausesAndTogglesThePooledPages) {
  WebView* video = loadedView("youtube", "/video");
  WebView* music = loadedView("ytmusic", "/audio");
  WebView* other = loadedView("reddit", "/audio");

  // Both flags are raised first so that the play command has something to clear.
  pool().setUserManuallyPaused(true);
  pool().setSystemInterrupted(true);
  pool().userPlayActiveMedia();
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_FALSE(pool().isSystemInterrupted());
  EXPECT_EQ(rate(), 1.0);
  EXPECT_TRUE(playing(video)) << "the video platform is the one played";
  EXPECT_EQ(evaluate(video, "document.querySelector('video').__tirnShouldPlay").json, "true");
  EXPECT_TRUE(paused(music));

  // Started from the page itself, so the pause below has to reach a platform that the play command
  // did not touch.
  evaluate(other, "document.querySelector('audio').play()");
  ASSERT_TRUE(playing(other));
  pool().userPauseAllActiveMedia();
  EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_EQ(rate(), 0.0);
  for (WebView* view : {video, music, other}) {
    EXPECT_TRUE(paused(view));
    EXPECT_EQ(evaluate(view, "window.__tirnManualPaused").json, "true");
  }

  // Both media platforms paused: one toggle plays both, the next pauses both.
  pool().togglePlayPauseMedia();
  EXPECT_TRUE(playing(video));
  EXPECT_TRUE(playing(music));
  // The toggle learns from the pages whether they now play, so flag and rate follow later and are
  // awaited, unlike after the explicit play and pause commands.
  EXPECT_TRUE(testing::runUntil([&] { return !WebViewPoolProbe::isUserManuallyPaused(pool()) && rate() == 1.0; }));
  EXPECT_TRUE(paused(other)) << "toggle acts on the media platforms only";
  pool().togglePlayPauseMedia();
  EXPECT_TRUE(paused(video));
  EXPECT_TRUE(paused(music));
  EXPECT_TRUE(testing::runUntil([&] { return WebViewPoolProbe::isUserManuallyPaused(pool()) && rate() == 0.0; }));

  // One playing, one paused: each toggles on its own.
  evaluate(video, "document.querySelector('video').play()");
  // Playback must have begun before the toggle, which would otherwise find the video paused and
  // start it.
  ASSERT_TRUE(playing(video));
  pool().togglePlayPauseMedia();
  EXPECT_TRUE(paused(video));
  EXPECT_TRUE(playing(music));
}

TEST_F(WebViewPoolMediaTest, TogglesTheMostRecentViewWithoutMediaPlatforms) {
  WebView* older = loadedView("reddit", "/audio");
  WebView* recent = loadedView("instagram", "/audio");
  // Neither media platform is pooled, so the access order decides, and "instagram" was stored
  // last.
  pool().togglePlayPauseMedia();
  EXPECT_TRUE(playing(recent));
  EXPECT_TRUE(paused(older));

  // A page without media answers "none": flags and rate stay.
  server().addPage("/empty", "<!doctype html><p>no media</p>");
  WebView* empty = pooledView("telegram");
  ASSERT_TRUE(loadAndWait(empty, server().url("/empty")));
  pool().setUserManuallyPaused(true);
  // The flag is set and the rate is 0 beforehand, so an answer wrongly taken as "playing" would
  // change both.
  nowPlaying_.info.set(platform::NowPlayingInfo{"Song", "Band", 0.0, {}, {}, {}});
  pool().togglePlayPauseMedia();
  EXPECT_EQ(evaluate(empty, "1").json, "1");  // the toggle script has run
  // Delivers the toggle's answer to the pool, so that any change it caused would be visible below.
  testing::drainMainContext();
  EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_EQ(rate(), 0.0);
}

TEST_F(WebViewPoolMediaTest, SkipsTracksAndSuspendsOnlyInactivePages) {
  WebView* music = loadedView("ytmusic", "/audio");
  WebView* other = loadedView("reddit", "/audio");
  pool().seekNextTrack();
  pool().seekPreviousTrack();
  // Next is recorded as 1 and previous as -1, so the joined text checks the order as well as the
  // count.
  EXPECT_TRUE(waitForScript(music, "window.skips.join() == '1,-1'"));
  EXPECT_EQ(evaluate(other, "window.skips.length").json, "0") << "only media platforms skip";

  // Without "youtube" in the pool, the play command goes to "ytmusic".
  pool().userPlayActiveMedia();
  evaluate(other, "document.querySelector('audio').play()");
  ASSERT_TRUE(playing(music));
  ASSERT_TRUE(playing(other));
  pool().seekNextTrack();
  EXPECT_TRUE(waitForScript(music, "window.skips.join() == '1,-1,1'"));

  // With no platform being opened, no page is spared except those of the media platforms.
  pool().suspendInactiveTabs(std::nullopt);
  EXPECT_TRUE(paused(other));
  EXPECT_TRUE(playing(music)) << "the media platforms keep playing";
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool())) << "suspending is not a user pause";

  evaluate(other, "document.querySelector('audio').play()");
  ASSERT_TRUE(playing(other));
  pool().suspendInactiveTabs(std::string("reddit"));
  EXPECT_TRUE(playing(other)) << "the platform being opened is spared";
}

TEST_F(WebViewPoolMediaTest, InterruptionsPauseAndResumeOnlyWhenAllowed) {
  // A page with the bootstrap script's resume function: it plays again what
  // was playing before the application went to the background.
  server().addPage("/bootstrapped",
                   "<!doctype html><audio src=/tone.ogg loop></audio><script>window.resumes=[];"
                   "window.__tirnResumeIfPlaying=function(allow){window.resumes.push(allow);"
                   "var m=document.querySelector('audio');if(m.__tirnShouldPlay&&!window.__tirnCallPaused)m.play();};"
                   "</script>");
  WebView* music = loadedView("ytmusic", "/bootstrapped");
  WebView* other = loadedView("reddit", "/audio");
  // Playing through the pool also marks the element with __tirnShouldPlay, which this page's
  // resume function requires.
  pool().userPlayActiveMedia();
  evaluate(other, "document.querySelector('audio').play()");
  ASSERT_TRUE(playing(music));
  ASSERT_TRUE(playing(other));

  pool().pauseForSystemInterruption();
  EXPECT_TRUE(pool().isSystemInterrupted());
  EXPECT_EQ(rate(), 0.0);
  EXPECT_TRUE(paused(music));
  EXPECT_TRUE(paused(other));
  EXPECT_EQ(evaluate(music, "window.__tirnCallPaused").json, "true");

  // While interrupted nothing resumes.
  pool().resumeBackgroundMediaIfPlaying(true);
  EXPECT_EQ(evaluate(music, "window.resumes.length").json, "0");

  // The page's __tirnCallPaused mark has to be cleared before its resume function runs, since that
  // function does not play while the mark is set. The argument it receives here is false.
  pool().clearSystemInterruption(true);
  EXPECT_FALSE(pool().isSystemInterrupted());
  EXPECT_TRUE(waitForScript(music, "window.resumes.join() == 'false'"));
  EXPECT_TRUE(playing(music)) << "resumed by the page's own function";
  // The mark is cleared on this page too, although its audio is not started again.
  EXPECT_EQ(evaluate(other, "window.__tirnCallPaused").json, "false");
  EXPECT_TRUE(paused(other)) << "only the media platforms are resumed";

  pool().setBackgroundMode(true);
  EXPECT_EQ(evaluate(music, "window.__tirnBg").json, "true");
  // In background mode the resume function receives true, and the page gets a time limit that
  // still lies in the future.
  pool().resumeBackgroundMediaIfPlaying(true);
  EXPECT_TRUE(waitForScript(music, "window.resumes.join() == 'false,true'"));
  EXPECT_EQ(evaluate(music, "window.__tirnAllowBgResumeUntil > Date.now()").json, "true");

  // Another application's audio, or a user pause, holds every resume back.
  audio_.otherAudioPlaying = true;
  pool().resumeBackgroundMediaIfPlaying(false);
  // Switched off again so that the two later resume calls are held back by the user pause alone.
  audio_.otherAudioPlaying = false;
  pool().userPauseAllActiveMedia();
  pool().resumeBackgroundMediaIfPlaying(true);
  pool().clearSystemInterruption(true);
  EXPECT_TRUE(paused(music));
  // Still the two earlier entries, false and true: none of the three calls above reached the page.
  EXPECT_EQ(evaluate(music, "window.resumes.length").json, "2");
}

TEST_F(WebViewPoolTest, MediaOperationsOnAnEmptyPoolOnlySetFlagsAndRate) {
  nowPlaying_.info.set(platform::NowPlayingInfo{"Song", "Band", 0.0, 10.0, 2.0, {}});
  pool().setUserManuallyPaused(true);
  pool().setSystemInterrupted(true);
  // Clears both flags and sets the rate to 1 even with no page to play. The calls after it find no
  // view and must leave that result alone.
  pool().userPlayActiveMedia();
  pool().togglePlayPauseMedia();
  pool().seekNextTrack();
  pool().suspendInactiveTabs(std::nullopt);
  pool().enterPiP("youtube");
  testing::drainMainContext();
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_FALSE(pool().isSystemInterrupted());
  EXPECT_EQ(nowPlaying_.info.get(), (platform::NowPlayingInfo{"Song", "Band", 1.0, 10.0, 2.0, {}}))
      << "only the rate changes";

  // Declared before the pool that uses it, so it outlives that pool. With nothing published yet, a
  // rate update creates a default entry instead of changing one.
  platform::NowPlayingCenter fresh;
  WebViewPool other(session(), audio_, fresh);
  other.updateNowPlayingRate(false);
  EXPECT_EQ(fresh.info.get(), (platform::NowPlayingInfo{"TAVIX Media", "TAVIX Shield", 0.0, {}, {}, {}}));
}

}  // namespace
}  // namespace tirn::runtime
