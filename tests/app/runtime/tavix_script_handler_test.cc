/*
 * Feeds page messages to the script handler and watches the pool's pause flags, the published
 * playback rate and the minimize notification. Most tests pass parsed JSON straight to the handler
 * and drain the main loop before checking the result. Others check the message reader alone and
 * compare the embedded scripts with their source parts. The last test installs the bridge on a
 * content manager and lets a page in a real web view send the messages.
 */
#include "app/runtime/tavix_script_handler.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/runtime/page_bridge.h"
#include "platform/notification_center.h"
#include "tests/app/runtime/page_bridge_support.h"
#include "tests/app/runtime/web_view_pool_support.h"

namespace tirn::runtime {
namespace {

using testing::drainMainContext;
using testing::evaluate;
using testing::loadAndWait;
using testing::readFile;
using testing::runUntil;

// A body as the page bridge hands it on: parsed from the page's text.
nlohmann::json parsed(const std::string& text) {
  // With exceptions off, malformed text gives a discarded value instead of a throw, so cases such
  // as "{" still reach the handler.
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

// The text of a page script as the build joins it: the files its list
// names, in order.
std::string joinedScript(const std::string& listName) {
  const std::string dir = std::string(TIRN_SOURCE_DIR) + "/app/runtime/page_script/";
  std::istringstream names(readFile(dir + listName).value_or(""));
  std::string joined;
  for (std::string name; std::getline(names, name);) {
    // A missing part leaves a marker with its name in the text, so the comparison fails and shows
    // which file is absent. Blank lines in the list are skipped.
    if (!name.empty()) joined += readFile(dir + name).value_or("<missing " + name + ">");
  }
  return joined;
}

class TavixScriptHandlerTest : public testing::PageBridgeTest {
 protected:
  // An empty result means that nothing has been published as playing, which differs from 0.0, a
  // published but paused item.
  std::optional<double> rate() {
    const auto& info = nowPlaying().info.get();
    return info ? std::optional<double>(info->playbackRate) : std::nullopt;
  }
};

TEST_F(TavixScriptHandlerTest, MinimizePostsTheNotificationOnTheNextTurn) {
  std::vector<std::string> objects;
  platform::Subscription subscription = notifications().observe(
      kTavixMinimizeMediaNotification, [&](const std::string& object) { objects.push_back(object); });
  // The platform id given here comes back as the object of the notification.
  WeakTavixScriptHandler handler("youtube", pool(), notifications());
  handler.didReceiveScriptMessage(parsed(R"("minimize")"));
  EXPECT_TRUE(objects.empty()) << "posted before the main loop turned";
  drainMainContext();
  EXPECT_EQ(objects, std::vector<std::string>{"youtube"});
  // Pins the literal name, so that a change of the constant's text is noticed.
  EXPECT_EQ(std::string(kTavixMinimizeMediaNotification), "TavixMinimizeMediaNotification");
}

TEST_F(TavixScriptHandlerTest, MediaStateDrivesThePoolFlagsAndTheRate) {
  WeakTavixScriptHandler handler("youtube", pool(), notifications());
  // Both flags start set, so the checks below can see that a playing message clears them, even
  // with userAction false.
  pool().setUserManuallyPaused(true);
  pool().setSystemInterrupted(true);
  handler.didReceiveScriptMessage(parsed(R"({"playing":true,"userAction":false})"));
  drainMainContext();
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_FALSE(pool().isSystemInterrupted());
  EXPECT_EQ(rate(), 1.0);

  // A pause the page did on its own (userAction false) is no user pause.
  handler.didReceiveScriptMessage(parsed(R"({"playing":false,"userAction":false})"));
  drainMainContext();
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_EQ(rate(), 0.0);

  // "userAction" missing counts as false.
  handler.didReceiveScriptMessage(parsed(R"({"playing":false})"));
  drainMainContext();
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));

  // The interruption flag was cleared by the first message, so this pause counts as the user's.
  handler.didReceiveScriptMessage(parsed(R"({"playing":false,"userAction":true})"));
  drainMainContext();
  EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));

  // During an interruption a user-action pause does not become a user pause.
  pool().setUserManuallyPaused(false);
  // Set again by hand, because the playing message above cleared it. The body sent next is the one
  // that just produced a user pause, so this flag alone changes the outcome.
  pool().setSystemInterrupted(true);
  handler.didReceiveScriptMessage(parsed(R"({"playing":false,"userAction":true})"));
  drainMainContext();
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  EXPECT_TRUE(pool().isSystemInterrupted());
}

TEST_F(TavixScriptHandlerTest, IgnoresEverythingElse) {
  int posted = 0;
  platform::Subscription subscription = notifications().observe(
      kTavixMinimizeMediaNotification, [&](const std::string&) { ++posted; });
  WeakTavixScriptHandler handler("youtube", pool(), notifications());
  // With both flags set, a body wrongly taken as playing would clear them and be noticed. The
  // cases share one handler and pool, so each one must leave this state as it was.
  pool().setUserManuallyPaused(true);
  pool().setSystemInterrupted(true);
  // Matching is exact: a trailing blank or another letter case is not minimize, and neither "true"
  // nor 1 passes for the boolean true.
  const struct {
    const char* label;
    const char* body;
  } cases[] = {
      {"minimize and a blank", R"("minimize ")"},
      {"other letter case", R"("Minimize")"},
      {"a number", "5"},
      {"playing as text", R"({"playing":"true","userAction":true})"},
      {"playing as number", R"({"playing":1})"},
      {"no playing member", R"({"userAction":true})"},
      {"an array", R"([true])"},
      {"null", "null"},
      {"not JSON", "{"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    handler.didReceiveScriptMessage(parsed(c.body));
    drainMainContext();
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));
    EXPECT_TRUE(pool().isSystemInterrupted());
    // Not even a rate of 0.0 may appear, since an ignored body must not publish a now-playing
    // item.
    EXPECT_EQ(rate(), std::nullopt);
  }
}

TEST_F(TavixScriptHandlerTest, ReadsEachShapeAndNothingElse) {
  // Runs the reader without the handler's effects. A refused window must be an object with that
  // one text member, so an additional "playing" makes the whole body unreadable instead of being
  // read as a media state.
  const struct {
    const char* label;
    const char* body;
    std::optional<PageMessage> message;
  } cases[] = {
      {"minimize", R"("minimize")", PageMinimizeRequest{}},
      {"media state", R"({"playing":true})", PageMediaState{.playing = true, .userAction = false}},
      {"refused window", R"({"refusedPopup":"http://ads.example/pop"})", PageRefusedPopup{"http://ads.example/pop"}},
      {"refused window, address not text", R"({"refusedPopup":5})", std::nullopt},
      {"refused window with more members", R"({"refusedPopup":"http://ads.example/","playing":true})", std::nullopt},
      {"refused window in an array", R"([{"refusedPopup":"http://ads.example/"}])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(readPageMessage(parsed(c.body)), c.message);
  }
}

TEST_F(TavixScriptHandlerTest, ScriptsAreEmbeddedUnchanged) {
  // Compares the full text, so both the content of the parts and their order in the list matter.
  EXPECT_EQ(joinedScript("bootstrap.parts"), std::string(pageBootstrapScript()));
  EXPECT_EQ(joinedScript("reporter.parts"), std::string(pageBridgeReporterScript()));
}

// The whole path as the application installs it: page, reporter world,
// handler, pool and notification.
TEST_F(TavixScriptHandlerTest, InstalledBridgeCarriesPageMessagesToThePool) {
  // The local server answers for this host with a fixture page, so the test runs the page scripts
  // without reaching the real site.
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  // The new manager comes with a reference that the caller owns, and adopt takes that one over
  // without adding another.
  platform::GObjectPtr<WebKitUserContentManager> manager =
      platform::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  ASSERT_TRUE(installPageBridge(manager.get(), WeakTavixScriptHandler("youtube", pool(), notifications())));
  // The refusal protects the page from a second set of scripts and handlers on the same manager.
  EXPECT_FALSE(installPageBridge(manager.get(), WeakTavixScriptHandler("youtube", pool(), notifications())))
      << "a second bridge on one manager";
  platform::WebViewOptions options;
  // The manager is handed over at creation, because WebKit does not let a view change it later.
  options.userContentManager = manager.get();
  platform::WebViewPtr view = platform::createWebView(session(), options);
  window().add(GTK_WIDGET(view.get()));
  ASSERT_TRUE(loadAndWait(view.get(), "http://m.youtube.com/watch?v=fixture01"));

  // Exactly one bootstrap ran in the page (the second install added nothing).
  EXPECT_EQ(evaluate(view.get(), "document.querySelectorAll('#__tirn_css__').length").json, "1");

  // Set first, so that its clearing shows the play message has come all the way from the page to
  // the pool.
  pool().setUserManuallyPaused(true);
  evaluate(view.get(), "document.getElementById('main-video').play()");
  // The message crosses from the web process, so the test waits for its effect instead of checking
  // right after the script.
  ASSERT_TRUE(runUntil([&] { return rate() == 1.0; }));
  EXPECT_FALSE(WebViewPoolProbe::isUserManuallyPaused(pool()));

  std::vector<std::string> objects;
  // Subscribed before the click, otherwise the notification could pass unseen.
  platform::Subscription subscription = notifications().observe(
      kTavixMinimizeMediaNotification, [&](const std::string& object) { objects.push_back(object); });
  evaluate(view.get(), "document.getElementById('__tirn_mini_btn__').click()");
  ASSERT_TRUE(runUntil([&] { return !objects.empty(); }));
  EXPECT_EQ(objects, std::vector<std::string>{"youtube"});

  // A pause right after a tap is the user's.
  evaluate(view.get(), "window.__tirnLastTapAt = Date.now(); document.getElementById('main-video').pause()");
  ASSERT_TRUE(runUntil([&] { return WebViewPoolProbe::isUserManuallyPaused(pool()); }));
  EXPECT_EQ(rate(), 0.0);
}

}  // namespace
}  // namespace tirn::runtime
