// The server screens and the notices driven by a cached configuration: the
// real configuration service reads "tavix_signed_cfg.json" at start, the
// real update manager gives the running build and the server address.
#include <adwaita.h>
#include <gtest/gtest.h>

#include "app/home/home_model.h"
#include "app/home/home_sheets.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/screens/server_screen_views.h"
#include "app/screens/service_adapters.h"
#include "platform/http_session.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

namespace tirn::home {
namespace {

// The tests put a JSON document in the cache file and then build a Start, whose security manager
// takes its state from that file. Configuration and update adapters pass this state to the
// ServerScreenLayer in the first test and to a HomeModel in the second. The cache has to be
// written before the Start is built, and a changed document needs a new Start. The running build
// is fixed at 7, so the ios_build in the document decides whether the update popup appears.
class CachedConfigurationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { adw_init(); }

  // Writes the cache file as the service leaves it after a verified fetch.
  void cache(const std::string& json) {
    // The directories have to exist before the file can be written into them. A failed ASSERT
    // leaves this helper but not the calling test.
    ASSERT_TRUE(platform::AppDirectories(profile_.directories()).ensureExist());
    ASSERT_TRUE(testing::writeFile(services::signedConfigCachePath(profile_.directories()), json));
  }

  // One start of the services over the cache.
  struct Start {
    // The request function answers every call with ok false, so the cached document stays the
    // source of what the tests see.
    explicit Start(testing::TemporaryProfile& profile)
        : defaults(profile.defaultsPath()),
          security(defaults, http, [](const std::string&, const std::string&) { return std::string("{\"ok\":false}"); },
                   {.cacheFilePath = services::signedConfigCachePath(profile.directories())}),
          updates(defaults, http, {.buildNumberText = std::string("7")}),
          configuration(security),
          updateCheck(updates),
          layer(configuration, updateCheck, opener) {}
    // Members are built in this order, whatever the initializer list says: defaults and http come
    // first because security and updates take them, and the layer comes last because it uses both
    // adapters and the opener.
    platform::UserDefaults defaults;
    platform::HttpSession http;
    services::TavixSecurityManager security;
    services::AppUpdateManager updates;
    screens::SecurityManagerConfiguration configuration;
    screens::UpdateManagerUpdates updateCheck;
    testing::FakeOpener opener;
    screens::ServerScreenLayer layer;
  };

  testing::TemporaryProfile profile_;
};

TEST_F(CachedConfigurationTest, MaintenanceAndThenTheUpdatePopupFromTheCache) {
  // Both conditions hold here, maintenance enabled and build 9 above 7, which shows that
  // maintenance takes precedence.
  cache(R"({"maintenance":{"enabled":true,"title":"","message":"Back at ten."},)"
        R"("app_update":{"ios_build":9,"ios_version":"2.4","force_update":false}})");
  {
    // The block ends this Start before the cache is rewritten, so the next one begins from the new
    // document.
    Start start(profile_);
    EXPECT_EQ(start.layer.screen(), screens::ServerScreen::kMaintenance);
    ASSERT_NE(testing::findByName(start.layer.widget(), "maintenance-check-button"), nullptr);
    // "Check Status" asks the servers again (none answers here); the screen stays.
    g_signal_emit_by_name(testing::findByName(start.layer.widget(), "maintenance-check-button"), "clicked");
    EXPECT_EQ(start.layer.screen(), screens::ServerScreen::kMaintenance);
  }
  // Without maintenance the same build 9 now brings up the popup, although force_update is absent.
  cache(R"({"maintenance":{"enabled":false},"app_update":{"ios_build":9,"ios_version":"2.4"}})");
  {
    Start start(profile_);
    ASSERT_EQ(start.layer.screen(), screens::ServerScreen::kUpdate);
    ASSERT_NE(testing::findByName(start.layer.widget(), "update-package-button"), nullptr);
    g_signal_emit_by_name(testing::findByName(start.layer.widget(), "update-package-button"), "clicked");
    // The package path of the document, resolved against the server.
    ASSERT_EQ(start.opener.opened.size(), 1u);
    EXPECT_TRUE(start.opener.opened[0].starts_with("https://")) << start.opener.opened[0];
    EXPECT_TRUE(start.opener.opened[0].ends_with("/TirnApp.ipa")) << start.opener.opened[0];
    g_signal_emit_by_name(testing::findByName(start.layer.widget(), "update-later-button"), "clicked");
    EXPECT_EQ(start.layer.screen(), screens::ServerScreen::kNone);
  }
  // Build 7 equals the running build, so no update is offered.
  cache(R"({"app_update":{"ios_build":7,"ios_version":"2.2"}})");
  Start current(profile_);
  EXPECT_EQ(current.layer.screen(), screens::ServerScreen::kNone);  // the running build
}

TEST_F(CachedConfigurationTest, TheBellsDotFromACachedNotice) {
  cache(R"({"notices":[{"id":"n1","title":"New servers","message":"Faster now.","created_at":150}]})");
  Start start(profile_);
  // The notice was created at 150, after the last seen time of 100, so it counts as unread.
  start.security.markNoticesSeen(100);
  UserDefaultsHomeSettings settings(start.defaults);
  settings.setPrivacyNoticeSeen(true);
  runtime::PlatformStore store(start.defaults);
  runtime::AppDeepLinkRouter router;
  testing::FakeUpdates updates;
  testing::FakeDnsShield dns;
  testing::FakeAccounts accounts;
  testing::FakePool pool;
  testing::FakeOpener opener;
  testing::FakeClipboard clipboard;
  testing::FakeScheduler scheduler;
  // The model is declared after the store, router and fakes it is given, so it is destroyed before
  // them.
  HomeModel model(
      HomeServices{store, router, start.configuration, updates, dns, accounts, pool, opener, clipboard, scheduler,
                   settings});
  EXPECT_TRUE(model.hasUnreadNotices());
  // One tap clears the dot, moves the last seen time from 100 to 150 and asks for the notice
  // sheet.
  model.bellTapped();
  EXPECT_FALSE(model.hasUnreadNotices());
  EXPECT_EQ(start.security.lastSeenNoticeAt.get(), 150);
  EXPECT_TRUE(model.showPrivacyNotice());
  EXPECT_EQ(model.config().notices.front().title, "New servers");
}

}  // namespace
}  // namespace tirn::home
