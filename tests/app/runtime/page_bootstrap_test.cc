// The bootstrap script's media machinery, minimize gesture and button,
// sign-in bail-out and the page bridge's isolation, in real web views on
// fixture pages served under the sites' own host names.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/runtime/media_scripts.h"
#include "app/runtime/page_bridge.h"
#include "tests/app/runtime/page_bridge_support.h"
#include "tests/app/runtime/web_view_pool_support.h"

namespace tirn::runtime {
namespace {

using testing::evaluate;
using testing::runUntil;
using testing::waitForScript;

// Messages are matched as compact JSON text. In the pauses, userAction separates one the user
// asked for, by a tap or a remote control, from one made by the page, the engine or an
// interruption.
constexpr char kPlaying[] = R"({"playing":true,"userAction":true})";
constexpr char kUserPaused[] = R"({"playing":false,"userAction":true})";
constexpr char kPagePaused[] = R"({"playing":false,"userAction":false})";
// A bare JSON string, so the quotes are part of the expected text.
constexpr char kMinimize[] = R"("minimize")";

constexpr char kWatchUrl[] = "http://m.youtube.com/watch?v=fixture01";

// The scripts assign "video" without declaring it, which makes it a property of the page's window.
// Later evaluate calls on the same document can then go on using it.
class PageBootstrapTest : public testing::PageBridgeTest {
 protected:
  // The watch page, pooled as the video platform, with its video playing
  // (looping, so it never ends during a test).
  platform::WebViewPtr openPlayingWatchPage() {
    serveSite("m.youtube.com", "/watch", "youtube/watch.html");
    platform::WebViewPtr view = openPage("youtube", kWatchUrl);
    // Stored so that pool calls such as userPauseAllActiveMedia reach this page. Tests that call
    // openPage alone talk to the page directly.
    pool().store(view.get(), "youtube");
    evaluate(view.get(), "video = document.getElementById('main-video'); video.loop = true; video.play()");
    // The time must have moved, because paused turns false as soon as play() is called, before
    // anything has played. EXPECT is used since ASSERT cannot return from a function that has a
    // result.
    EXPECT_TRUE(waitForScript(view.get(), "!video.paused && video.currentTime > 0.1"));
    // The start report has to arrive before the log is cleared. Otherwise it could land later and
    // be taken for a message of the test itself.
    EXPECT_TRUE(waitForMessage(kPlaying));
    clearMessages();
    return view;
  }
  // Needs 0.3 s of progress from the moment of the call, so a video that is unpaused but stalled
  // does not count as playing.
  bool stillPlaysAfterAWhile(WebKitWebView* view) {
    evaluate(view, "window.__t0 = video.currentTime");
    return waitForScript(view, "!video.paused && video.currentTime > window.__t0 + 0.3");
  }
  // Gives the result as JSON text, so an expected string keeps its quotes and an array can check
  // several values in one comparison.
  std::string json(WebKitWebView* view, const std::string& expression) { return evaluate(view, expression).json; }
};

TEST_F(PageBootstrapTest, SignInPagesAreLeftAlone) {
  // Every row is opened as the "youtube" platform whatever its host, so the bail-out has to follow
  // from the address and not from the platform name.
  const struct {
    const char* label;
    const char* host;
    const char* path;
    const char* fixture;
  } cases[] = {
      {"Google accounts", "accounts.google.com", "/signin/v2/identifier", "accounts/signin.html"},
      {"Google accounts, country domain", "accounts.google.co.uk", "/", "accounts/signin.html"},
      {"Google account management", "myaccount.google.com", "/", "accounts/signin.html"},
      {"YouTube accounts", "accounts.youtube.com", "/accounts/SetSID", "accounts/signin.html"},
      {"Apple ID", "appleid.apple.com", "/sign-in", "accounts/signin.html"},
      {"any Telegram page", "web.telegram.org", "/k/", "telegram/app.html"},
      {"Meta accounts", "accountscenter.meta.com", "/", "accounts/signin.html"},
      {"Instagram login", "www.instagram.com", "/accounts/login/", "instagram/login.html"},
      {"Facebook login", "m.facebook.com", "/login/", "accounts/signin.html"},
      {"X sign-in flow", "x.com", "/i/flow/login", "accounts/signin.html"},
      {"Reddit login", "www.reddit.com", "/login/", "accounts/signin.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    serveSite(c.host, c.path, c.fixture);
    platform::WebViewPtr view = openPage("youtube", std::string("http://") + c.host + c.path);
    // Shows that the script did run here. The absent globals, style and port checked next are then
    // its own choice and not a failed injection.
    EXPECT_EQ(json(view.get(), "window.__tirnBootstrapped"), "true");
    EXPECT_EQ(json(view.get(), "typeof window.__tirnSystemPause"), R"("undefined")");
    EXPECT_EQ(json(view.get(), "typeof window.__tirnBg"), R"("undefined")");
    EXPECT_EQ(json(view.get(), "!!document.getElementById('__tirn_css__')"), "false");
    EXPECT_EQ(json(view.get(), "!!document.querySelector('tirn-page-port')"), "false");
    // The app banner tag and the store link must survive as the page wrote them. An empty display
    // value means no inline style has hidden the link.
    EXPECT_EQ(json(view.get(), "!!document.querySelector('meta[name=\"apple-itunes-app\"]')"), "true");
    EXPECT_EQ(json(view.get(), "document.querySelector('a[href*=\"apps.apple.com\"]').style.display"), R"("")");
    // No media guard either: a sign-in page's media reports nothing.
    evaluate(view.get(), "document.querySelector('video').play()");
    // Silence proves something only once the media has really run, and settle gives a report still
    // on its way the time to arrive.
    EXPECT_TRUE(waitForScript(view.get(), "document.querySelector('video').currentTime > 0.1"));
    settle(view.get());
    EXPECT_TRUE(messages().empty());
    clearMessages();
  }

  // A feed of the same network is no sign-in flow.
  serveSite("www.instagram.com", "/", "instagram/feed.html");
  // The same host as the Instagram login row with a different path, so the path alone makes the
  // difference between bail-out and full setup.
  platform::WebViewPtr feed = openPage("instagram", "http://www.instagram.com/");
  EXPECT_EQ(json(feed.get(), "typeof window.__tirnSystemPause"), R"("function")");
  EXPECT_EQ(json(feed.get(), "!!document.getElementById('__tirn_css__')"), "true");
}

TEST_F(PageBootstrapTest, GlobalsAndPageFunctionsExist) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  platform::WebViewPtr view = openPage("youtube", kWatchUrl);
  // The state before any playback or tap: no pause is in force, and the resume deadline and the
  // last tap, both compared with Date.now() in milliseconds, are 0.
  EXPECT_EQ(json(view.get(), "[__tirnBg, __tirnManualPaused, __tirnCallPaused, __tirnAllowBgResumeUntil,"
                             " __tirnLastTapAt, __tirnTapTracked]"),
            "[false,false,false,0,0,true]");
  // Looked up through window with typeof, so an absent function shows as "undefined" in the list
  // instead of throwing.
  EXPECT_EQ(json(view.get(), "['__tirnSetPipClass', '__tirnSystemPause', '__tirnUserPlay', '__tirnEnterPiP',"
                             " '__tirnResumeIfPlaying'].map(function (n) { return typeof window[n]; })"),
            R"(["function","function","function","function","function"])");

  // The picture-in-picture class: a resize only when the class changes.
  evaluate(view.get(), "window.__resizes = 0; addEventListener('resize', function () { __resizes++; });"
                       "__tirnSetPipClass(true); __tirnSetPipClass(true);");
  // Two calls with true give one resize, as the second finds the class already set.
  EXPECT_EQ(json(view.get(), "[document.documentElement.classList.contains('__tirn_pip_active__'), __resizes]"),
            "[true,1]");
  evaluate(view.get(), "__tirnSetPipClass(false)");
  // Removing the class is a change too, which takes the count from 1 to 2.
  EXPECT_EQ(json(view.get(), "[document.documentElement.classList.contains('__tirn_pip_active__'), __resizes]"),
            "[false,2]");

  // A second injection into the same document is harmless.
  evaluate(view.get(), "__tirnBg = true");
  // __tirnBg was set to true as a marker: a second run that set up its globals again would put it
  // back to false. The element count catches a doubled style.
  ASSERT_TRUE(evaluate(view.get(), std::string(pageBootstrapScript())).ok);
  EXPECT_EQ(json(view.get(), "[__tirnBg, document.querySelectorAll('#__tirn_css__').length]"), "[true,1]");
}

TEST_F(PageBootstrapTest, DesktopModeAndStoredQuality) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  // The view is made without loading anything, because the user agent must be in place before the
  // first document runs the bootstrap.
  platform::WebViewPtr view = makeBridgedView("youtube");
  webkit_settings_set_user_agent(webkit_web_view_get_settings(view.get()),
                                 "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                                 "(KHTML, like Gecko) Version/18.5 Safari/605.1.15");
  ASSERT_TRUE(testing::loadAndWait(view.get(), kWatchUrl));
  EXPECT_EQ(json(view.get(), "[navigator.platform, navigator.maxTouchPoints]"), R"(["MacIntel",0])");

  // The stored quality that pins playback to 720p goes at the next page;
  // any other stored quality stays.
  evaluate(view.get(), "localStorage.setItem('yt-player-quality',"
                       " '{\"data\":\"{\\\"quality\\\":720,\\\"previousQuality\\\":480}\"}')");
  // The text passes two layers of quoting, C++ and then a JavaScript literal, so the stored value
  // holds plain quotes around quality and previousQuality. Checking it here shows the write
  // worked, so that the null after the reload means a removal.
  EXPECT_EQ(json(view.get(), "localStorage.getItem('yt-player-quality').indexOf('\"quality\":720,\"previousQuality\":480') > 0"),
            "true");
  ASSERT_TRUE(testing::loadAndWait(view.get(), kWatchUrl));
  EXPECT_EQ(json(view.get(), "localStorage.getItem('yt-player-quality')"), "null");
  evaluate(view.get(), "localStorage.setItem('yt-player-quality', '{\"quality\":1080}')");
  ASSERT_TRUE(testing::loadAndWait(view.get(), kWatchUrl));
  // The outer quotes and the backslashes come from the JSON encoding of the result. The stored
  // text itself is {"quality":1080}, unchanged.
  EXPECT_EQ(json(view.get(), "localStorage.getItem('yt-player-quality')"), R"("{\"quality\":1080}")");
}

TEST_F(PageBootstrapTest, PictureInPictureEntryPlaysAndClearsPauses) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  platform::WebViewPtr view = openPage("youtube", kWatchUrl);
  // Both pause flags are set by hand, as if a user pause and a call pause were in force at once.
  // Entry has to override the two together.
  evaluate(view.get(), "video = document.getElementById('main-video'); __tirnManualPaused = true; __tirnCallPaused = true");
  // Only the type is checked, so either answer passes while a video exists. With no video left,
  // the last check of this test pins the answer to false.
  EXPECT_EQ(json(view.get(), "typeof __tirnEnterPiP()"), R"("boolean")");
  EXPECT_TRUE(waitForScript(view.get(), "!video.paused"));
  // The element is also marked as meant to play, the same mark that a user pause takes away.
  EXPECT_EQ(json(view.get(), "[__tirnManualPaused, __tirnCallPaused, video.__tirnShouldPlay]"), "[false,false,true]");
  evaluate(view.get(), "document.querySelectorAll('video').forEach(function (v) { v.remove(); })");
  EXPECT_EQ(json(view.get(), "__tirnEnterPiP()"), "false");
}

TEST_F(PageBootstrapTest, NextItemStartsInTheBackground) {
  platform::WebViewPtr view = openPlayingWatchPage();
  // Background mode is on before the item ends. The page's handler only sets a new source, so the
  // play that follows has to come from the bootstrap.
  pool().setBackgroundMode(true);
  // The page moves on to its next item when one ends, but does not play it.
  evaluate(view.get(), "video.loop = false; video.addEventListener('ended', function () {"
                       " window.__ended = true; video.src = '/media/clip.webm?next'; });"
                       "video.currentTime = video.duration - 0.3");
  // Looping had to be switched off, since a looping video fires no "ended" event. Seeking to 0.3 s
  // before the end keeps the wait short.
  ASSERT_TRUE(waitForScript(view.get(), "window.__ended"));
  // The query only marks the address: currentSrc with "next" in it proves that the second item is
  // the one playing, not the rest of the first.
  EXPECT_TRUE(waitForScript(view.get(), "video.currentSrc.indexOf('next') > 0 && !video.paused && video.currentTime > 0.1"));
}

TEST_F(PageBootstrapTest, BackgroundPlaybackSurvivesVisibilityChanges) {
  platform::WebViewPtr view = openPlayingWatchPage();
  pool().setBackgroundMode(true);
  pool().resumeBackgroundMediaIfPlaying(true);
  // Hiding the top-level window is what makes the engine treat the page as hidden. By then the
  // pool has already switched to background mode and asked for a resume.
  gtk_widget_set_visible(GTK_WIDGET(window().window()), FALSE);
  // The page really is hidden now, but it cannot tell.
  ASSERT_TRUE(waitForScript(view.get(), "Object.getOwnPropertyDescriptor(Document.prototype, 'hidden')"
                                        ".get.call(document)"));
  // These reads do not reach the getter on Document.prototype used above, which reports true. The
  // page's own count of visibility events stays at 0, so the change was kept from its listeners
  // too.
  EXPECT_EQ(json(view.get(), "[document.hidden, document.webkitHidden, document.visibilityState,"
                             " document.webkitVisibilityState, document.hasFocus(), __pageVisibilityEvents]"),
            R"([false,false,"visible","visible",true,0])");
  EXPECT_TRUE(stillPlaysAfterAWhile(view.get()));

  // A pause by the engine inside the resume window is undone.
  evaluate(view.get(), "__tirnAllowBgResumeUntil = Date.now() + 1400; video.pause()");
  // The deadline is a time in milliseconds: for the next 1400 ms a pause without a tap is
  // reversed. It must not be reported either, or the application would take the media for stopped.
  EXPECT_TRUE(waitForScript(view.get(), "!video.paused"));
  EXPECT_EQ(countOf(kPagePaused), 0);

  // After the window the same pause holds and is reported as the page's own.
  evaluate(view.get(), "__tirnAllowBgResumeUntil = 0; video.pause()");
  ASSERT_TRUE(waitForMessage(kPagePaused));
  // No tap came before this pause, so it does not count as manual, but the element is no longer
  // meant to play. A deadline of 0 lies in the past and closes the window.
  EXPECT_EQ(json(view.get(), "[video.paused, video.__tirnShouldPlay, __tirnManualPaused]"), "[true,false,false]");

  gtk_widget_set_visible(GTK_WIDGET(window().window()), TRUE);
  // Coming back is hidden from the page as well, as a lone "visible" event would reveal that it
  // had been away.
  EXPECT_EQ(json(view.get(), "__pageVisibilityEvents"), "0");
}

TEST_F(PageBootstrapTest, UserPauseHoldsInTheBackground) {
  platform::WebViewPtr view = openPlayingWatchPage();
  // A pause right after a tap on the page's own control.
  evaluate(view.get(), "__tirnLastTapAt = Date.now(); video.pause()");
  // Setting __tirnLastTapAt to the current time is what turns this pause into the user's. The same
  // video.pause() without a recent tap is reported with userAction false.
  ASSERT_TRUE(waitForMessage(kUserPaused));
  EXPECT_EQ(json(view.get(), "__tirnManualPaused"), "true");
  // Polled, because the pool's flag need not be up at the moment the message shows in the log. The
  // background steps below rely on the pool knowing about the pause.
  ASSERT_TRUE(runUntil([&] { return WebViewPoolProbe::isUserManuallyPaused(pool()); }));

  // Going to the background resumes nothing, also when the page is asked
  // directly, whatever the argument.
  pool().setBackgroundMode(true);
  pool().resumeBackgroundMediaIfPlaying(true);
  // Runs the resume script past the pool, whose own flag could already have held it back. The
  // page's __tirnManualPaused has to hold by itself.
  evaluate(view.get(), media_scripts::kResumeAllowingBackgroundTransition);
  evaluate(view.get(), "__tirnResumeIfPlaying(true); __tirnResumeIfPlaying(false)");
  EXPECT_EQ(json(view.get(), "video.paused"), "true");
}

TEST_F(PageBootstrapTest, RemotePauseHoldsUntilTheUserPlays) {
  platform::WebViewPtr view = openPlayingWatchPage();
  // The pause comes from the application with no tap in the page, and is still reported as a user
  // action.
  pool().userPauseAllActiveMedia();
  ASSERT_TRUE(waitForScript(view.get(), "video.paused"));
  ASSERT_TRUE(waitForMessage(kUserPaused));
  // A resume deadline still open would let the page undo the pause, so it has to read 0 along with
  // the two flags.
  EXPECT_EQ(json(view.get(), "[__tirnManualPaused, video.__tirnShouldPlay, __tirnAllowBgResumeUntil]"),
            "[true,false,0]");

  pool().setBackgroundMode(true);
  // As with a tapped pause, neither the background switch nor the direct script may start the
  // video again.
  evaluate(view.get(), media_scripts::kResumeAllowingBackgroundTransition);
  EXPECT_EQ(json(view.get(), "video.paused"), "true");

  // The lock screen's play.
  clearMessages();
  // This play has no tap behind it, yet it lifts the pause because it goes through the pool's user
  // command. A plain video.play() from the page during a call pause is refused.
  pool().userPlayActiveMedia();
  ASSERT_TRUE(waitForScript(view.get(), "!video.paused"));
  ASSERT_TRUE(waitForMessage(kPlaying));
  EXPECT_EQ(json(view.get(), "[__tirnManualPaused, __tirnCallPaused]"), "[false,false]");
}

TEST_F(PageBootstrapTest, InterruptionHoldsAgainstPlaysWithoutATap) {
  platform::WebViewPtr view = openPlayingWatchPage();
  pool().pauseForSystemInterruption();
  ASSERT_TRUE(waitForScript(view.get(), "video.paused"));
  // A call pause is no user pause, and the element stays meant to play.
  ASSERT_TRUE(waitForMessage(kPagePaused));
  // The last value is the difference from a user pause, which sets it to false. Here the intent to
  // play outlives the interruption.
  EXPECT_EQ(json(view.get(), "[__tirnCallPaused, __tirnManualPaused, video.__tirnShouldPlay]"), "[true,false,true]");

  // The page tries to play again on its own: paused again at once.
  clearMessages();
  evaluate(view.get(), "window.__plays = 0; video.addEventListener('play', function () { __plays++; });"
                       "video.play()");
  // The counter is needed because paused is already true before the attempt. One play event
  // followed by a paused video shows that the play began and was then stopped.
  ASSERT_TRUE(waitForScript(view.get(), "__plays == 1 && video.paused"));
  // Even an explicit resume request does not lift a call pause.
  evaluate(view.get(), "__tirnResumeIfPlaying(true)");
  settle(view.get());
  EXPECT_EQ(json(view.get(), "[video.paused, __tirnCallPaused]"), "[true,true]");
  // The short attempt must not be reported as playback, since a playing report would end the
  // interruption in the pool as well.
  EXPECT_EQ(countOf(kPlaying), 0);

  // A play right after a tap ends the call pause.
  evaluate(view.get(), "__tirnLastTapAt = Date.now(); video.play()");
  // No playing report had arrived up to here, so this one belongs to the tapped play. The state
  // after the stream operator is read only if the wait fails.
  ASSERT_TRUE(waitForMessage(kPlaying))
      << json(view.get(), "[video.paused, __tirnCallPaused, __tirnManualPaused, Date.now() - __tirnLastTapAt]");
  EXPECT_EQ(json(view.get(), "[video.paused, __tirnCallPaused, __tirnManualPaused]"), "[false,false,false]");
}

// The engine can leave a resumed element without its "playing" event (after
// a play that was paused again at once, on a loaded machine) while its time
// runs; here the page holds the event back instead. Running time is
// playing, reported once per play.
TEST_F(PageBootstrapTest, PlaybackWithoutAPlayingEventIsReportedOnce) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  platform::WebViewPtr view = openPage("youtube", kWatchUrl);
  // The pool starts out as paused by the user, matching __tirnManualPaused in the page, so that
  // the one report has something to clear on both sides.
  pool().setUserManuallyPaused(true);
  // A capturing listener on window runs before those on the document and the element, and
  // stopImmediatePropagation ends the event there. The fresh tap time lets the play override the
  // manual pause.
  evaluate(view.get(), "addEventListener('playing', function (e) { e.stopImmediatePropagation(); }, true);"
                       "video = document.getElementById('main-video'); video.loop = true;"
                       "__tirnManualPaused = true; __tirnLastTapAt = Date.now(); video.play()");
  ASSERT_TRUE(waitForMessage(kPlaying));
  ASSERT_TRUE(runUntil([&] { return !WebViewPoolProbe::isUserManuallyPaused(pool()); }));
  // Playback runs on for at least 0.3 s after the report. A report sent on each time update would
  // push the count below above 1.
  EXPECT_TRUE(stillPlaysAfterAWhile(view.get()));
  settle(view.get());
  EXPECT_EQ(countOf(kPlaying), 1);
  EXPECT_EQ(json(view.get(), "[video.__tirnShouldPlay, __tirnManualPaused]"), "[true,false]");

  // The next play is reported again.
  evaluate(view.get(), "video.pause()");
  ASSERT_TRUE(waitForScript(view.get(), "video.paused"));
  // A pause report that lands after this clear does no harm, because only playing reports are
  // counted afterwards.
  clearMessages();
  evaluate(view.get(), "video.play()");
  ASSERT_TRUE(waitForMessage(kPlaying));
  settle(view.get());
  EXPECT_EQ(countOf(kPlaying), 1);
}

TEST_F(PageBootstrapTest, MutedPreviewReportsNothing) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  platform::WebViewPtr view = openPage("youtube", kWatchUrl);
  evaluate(view.get(), "video = document.getElementById('main-video'); video.muted = true; video.play()");
  // The preview has to run for a moment and then stop, so that both a start and a pause had the
  // chance to be reported.
  ASSERT_TRUE(waitForScript(view.get(), "video.currentTime > 0.1"));
  evaluate(view.get(), "video.pause()");
  ASSERT_TRUE(waitForScript(view.get(), "video.paused"));
  settle(view.get());
  EXPECT_TRUE(messages().empty());
  // A muted play does not even mark the element as meant to play, so it leaves nothing for a later
  // resume to act on.
  EXPECT_EQ(json(view.get(), "[video.__tirnShouldPlay, __tirnManualPaused]"), "[false,false]");
}

TEST_F(PageBootstrapTest, MinimizeGesture) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  serveSite("m.youtube.com", "/shorts/abc", "youtube/shorts.html");
  // Touch lists as the engine would hand them to the listeners.
  const std::string swipe =
      "function swipe(dy, dx) {"
      "  var c = document.getElementById('player-container-id');"
      "  function touch(type, name, x, y) {"
      "    var e = new Event(type, {bubbles: true});"
      "    Object.defineProperty(e, name, {value: [{clientX: x, clientY: y}]});"
      "    c.dispatchEvent(e);"
      "  }"
      "  touch('touchstart', 'touches', 100, 50);"
      "  touch('touchend', 'changedTouches', 100 + dx, 50 + dy);"
      "}";
  // The first row moves from (100, 50) to (140, 107). 57 down is enough and 56 is not; 40 to
  // either side is accepted and 50 is not. The remaining rows repeat the accepted 57 and 40, so
  // only the page's state or address can be what stops them.
  const struct {
    const char* label;
    const char* url;
    const char* setup;
    int dy, dx;
    bool minimizes;
  } cases[] = {
      {"down 57, sideways 40", kWatchUrl, "", 57, 40, true},
      {"down 57, sideways -40", kWatchUrl, "", 57, -40, true},
      {"down 57, sideways 50", kWatchUrl, "", 57, 50, false},
      {"down 56", kWatchUrl, "", 56, 0, false},
      {"upwards", kWatchUrl, "", -80, 0, false},
      {"in full screen", kWatchUrl,
       "Object.defineProperty(document, 'fullscreenElement', {get: function () { return document.body; }})", 57, 40,
       false},
      {"page scrolled", kWatchUrl, "document.body.style.height = '5000px'; scrollTo(0, 20)", 57, 40, false},
      {"on a short", "http://m.youtube.com/shorts/abc", "", 57, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new view for each row, because the replaced fullscreenElement and the scroll position
    // would otherwise carry over to the next.
    platform::WebViewPtr view = openPage("youtube", c.url);
    // The closing "true" gives the script a plain result. Without it the full screen row could end
    // in the document object that defineProperty returns, which is no JSON value.
    ASSERT_TRUE(evaluate(view.get(), std::string(c.setup) + ";" + swipe + "; true").ok);
    evaluate(view.get(), "swipe(" + std::to_string(c.dy) + ", " + std::to_string(c.dx) + ")");
    // Most rows expect no message, and counting at once would pass them before a wrong one could
    // arrive.
    settle(view.get());
    EXPECT_EQ(countOf(kMinimize), c.minimizes ? 1 : 0);
    // The log belongs to the test and not to the view, so a minimize from this row would be
    // counted in the next.
    clearMessages();
  }
}

TEST_F(PageBootstrapTest, MinimizeButtonFollowsThePictureInPictureClass) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  platform::WebViewPtr view = openPage("youtube", kWatchUrl);
  // Kept as an expression, not as a reference held in the page, because the button is removed and
  // put back. Each check looks it up afresh.
  const std::string button = "document.getElementById('__tirn_mini_btn__')";
  EXPECT_EQ(json(view.get(), "[" + button + ".parentNode.id, " + button + ".textContent, " + button +
                                 ".getAttribute('aria-label'), " + button + ".type]"),
            R"(["player-container-id","⌄","Minimize player","button"])");

  // The counter sits on the document, where a click on the button would arrive by bubbling if the
  // button let it through.
  evaluate(view.get(), "window.__pageClicks = 0; document.addEventListener('click', function () { __pageClicks++; });" +
                           button + ".click()");
  ASSERT_TRUE(waitForMessage(kMinimize));
  EXPECT_EQ(json(view.get(), "__pageClicks"), "0") << "the click reached the page";

  // The page check runs on the page's own navigation event.
  evaluate(view.get(), "__tirnSetPipClass(true); dispatchEvent(new Event('yt-navigate-finish'))");
  EXPECT_EQ(json(view.get(), "!!" + button), "false");
  evaluate(view.get(), "__tirnSetPipClass(false); dispatchEvent(new Event('yt-navigate-finish'))");
  EXPECT_EQ(json(view.get(), "!!" + button), "true");

  // Off the watch pages it goes.
  evaluate(view.get(), "history.pushState({}, '', '/feed/subscriptions'); dispatchEvent(new Event('yt-navigate-finish'))");
  EXPECT_EQ(json(view.get(), "!!" + button), "false");
}

// Messages reach the application only from the bootstrap in the top frame:
// neither an embedded frame nor a page script can post one.
TEST_F(PageBootstrapTest, PageScriptsAndFramesCannotChangeTheMediaState) {
  // Different hosts for page and frame make the frame a foreign origin, as an embedded
  // advertisement would be.
  serveSite("news.fixture.test", "/frames", "other/frames.html");
  serveSite("ads.fixture.test", "/frame.html", "other/frame.html");
  // Both states are set because a playing report clears them, as the real playback at the end
  // shows for the interruption. A forged report that got through would be visible in the pool as
  // well as in the log.
  pool().setUserManuallyPaused(true);
  pool().setSystemInterrupted(true);
  platform::WebViewPtr view = openPage("browser", "http://news.fixture.test/frames");

  // The frame's unmuted video plays and the frame tries every window.
  ASSERT_TRUE(waitForScript(view.get(), "window.__frameReport && window.__frameReport.played"))
      << json(view.get(), "[window.__frameReport, document.getElementById('ad-frame').src]");
  // The bootstrap did run in the frame, yet the frame sees no bridge and none of its posts went
  // through. Being injected alone does not give a frame the channel.
  EXPECT_EQ(json(view.get(), "[__frameReport.bridgeVisible, __frameReport.posted, __frameReport.bootstrapped]"),
            "[false,0,true]");

  // The top frame's own scripts try too.
  const char* forgeries[] = {
      "window.webkit.messageHandlers.tavixBridge.postMessage({playing: true, userAction: true})",
      "document.getElementById('top-video').dispatchEvent(new Event('playing'))",
      "document.getElementById('top-video').dispatchEvent(new Event('pause'))",
      "var p = document.createElement('tirn-page-port'); document.documentElement.appendChild(p);"
      "p.setAttribute('data-message', JSON.stringify({playing: true, userAction: true}));"
      "p.dispatchEvent(new Event('tirn-page-report')); document.dispatchEvent(new Event('tirn-page-report'))",
      "window.top.postMessage({playing: true}, '*')",
  };
  // The results are not checked, since a script that throws fails to forge a message just as well
  // as one that is ignored. Only the log and the pool's state decide.
  for (const char* forgery : forgeries) {
    SCOPED_TRACE(forgery);
    evaluate(view.get(), forgery);
  }
  settle(view.get());
  // front() is evaluated only when the check fails, and then the list has at least one entry.
  EXPECT_TRUE(messages().empty()) << messages().front();
  EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_TRUE(pool().isSystemInterrupted());

  // The channel itself works in this page: the top frame's real playback
  // (reported again after each stall a loaded machine may give it).
  evaluate(view.get(), "document.getElementById('top-video').play()");
  ASSERT_TRUE(waitForMessage(kPlaying));
  // Comparing with the size of the log allows repeated playing reports but no message of another
  // kind.
  EXPECT_EQ(countOf(kPlaying), static_cast<int>(messages().size())) << messages().front();
  ASSERT_TRUE(runUntil([&] { return !pool().isSystemInterrupted(); }));
}

// A window.open that comes back empty (here every one does: the view has no
// window handler) is reported with its address, from the top frame and from
// embedded ones, which pass on nothing else.
TEST_F(PageBootstrapTest, WindowsThatComeBackEmptyAreReportedFromEveryFrame) {
  // The base address differs from the page's own, so a relative address resolved against the page
  // would give "/pop.html" instead of "/section/pop.html".
  server().addPage("/page",
                   "<!doctype html><title>news</title><base href='http://news.fixture.test/section/'>"
                   "<script>addEventListener('message', function (e) { if (e.data == 'ready') frameReady = true; });"
                   "</script><iframe id='f' src='http://widgets.fixture.test/frame'></iframe>",
                   "text/html; charset=utf-8", "news.fixture.test");
  // The frame announces itself only after its listener is in place. A row's address posted before
  // that would be lost and its wait would time out.
  server().addPage("/frame",
                   "<!doctype html><title>widget</title><script>"
                   "addEventListener('message', function (e) { window.open(e.data); });"
                   "parent.postMessage('ready', '*');</script>",
                   "text/html; charset=utf-8", "widgets.fixture.test");
  platform::WebViewPtr view = openPage("browser", "http://news.fixture.test/page");
  ASSERT_TRUE(waitForScript(view.get(), "window.frameReady === true"));
  // The address object answers ads.example/1 on the first reading and other.example/2 on later
  // ones. Converting it twice, once to report and once to open, would make the two addresses
  // differ.
  const struct {
    const char* label;
    const char* script;
    const char* reported;  // none: nothing may arrive
  } cases[] = {
      {"absolute address", "window.open('http://ads.example/pop?a=1')", "http://ads.example/pop?a=1"},
      {"relative to the page's base", "window.open('pop.html', 'name', 'noopener')",
       "http://news.fixture.test/section/pop.html"},
      {"upper-case host", "window.open('HTTPS://Ads.Example/')", "https://ads.example/"},
      {"address object, read once",
       "var reads = 0; window.open({toString: function () { return ++reads == 1 ? 'http://ads.example/1' :"
       " 'http://other.example/2'; }})",
       "http://ads.example/1"},
      {"from the embedded frame, relative to it", "document.getElementById('f').contentWindow.postMessage('ad/f', '*')",
       "http://widgets.fixture.test/ad/f"},
      {"no address", "window.open()", nullptr},
      {"not a web address", "window.open('mailto:someone@example.com')", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    clearMessages();
    // The added "1" gives each script a plain result, whatever window.open or postMessage returns,
    // so ok tells only whether it ran.
    ASSERT_TRUE(evaluate(view.get(), std::string(c.script) + "; 1").ok);
    if (c.reported) {
      // The doubled braces build an object with one key, and dump writes it without spaces, which
      // is the form the messages have in the log.
      const std::string expected = nlohmann::json({{"refusedPopup", c.reported}}).dump();
      // A wait that times out can leave the log empty, so front() is guarded here.
      ASSERT_TRUE(waitForMessage(expected)) << (messages().empty() ? "" : messages().front());
    }
    settle(view.get());
    // Counted after settling, so that a request reported by both the frame and the page above it
    // would show up as 2.
    EXPECT_EQ(messages().size(), c.reported ? 1u : 0u);
  }
  // The page's own scripts still get what window.open gives.
  EXPECT_EQ(json(view.get(), "window.open('http://ads.example/pop')"), "null");
}

}  // namespace
}  // namespace tirn::runtime
