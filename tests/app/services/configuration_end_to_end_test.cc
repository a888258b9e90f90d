// The whole way, composed as the application composes it (settings from
// the build, user defaults and cache under the profile's XDG directories,
// one HTTP session accepting cookies) but with the core that trusts the
// test signer: pointed at a loopback server through
// "tirn.updateServerURL.v1", the service fetches, verifies, caches and
// publishes the configuration, and the update check reports its texts.
#include <gtest/gtest.h>

#include "app/services/app_update_manager.h"
#include "app/services/tavix_security_manager.h"
#include "tests/app/services/config_fixture_support.h"
#include "tests/platform/http_test_server_support.h"
#include "tests/platform/main_loop_support.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::services {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::readFile;
using testing::runUntil;
using testing::ScriptedHttpServer;

TEST(ConfigurationEndToEndTest, ALoopbackServerNamedInTheSettingsIsFetchedVerifiedCachedAndPublished) {
  testing::TemporaryProfile profile;
  // 127.0.0.1 is a reset marker; any other loopback address is not.
  ScriptedHttpServer server({.address = "127.0.0.2"});
  ScriptedHttpServer next({.address = "127.0.0.2"});
  const std::string config = json{
      {"posters", {{{"id", "welcome"}, {"title", "Hello"}, {"image_url", "/media/welcome.png"}, {"sort_order", 1}}}},
      {"shortcuts", {{{"id", "news"}, {"name", "News"}, {"url", "https://news.example"}, {"icon_url", "news.png"}}}},
      {"notices", {{{"id", "n1"}, {"title", "Notice"}, {"created_at", 1767000000}}}},
      {"app_update", {{"ios_build", 9}, {"ios_version", "2.3"}}},
      {"cloud", {{"active_server_url", next.origin()}, {"fallback_urls", {server.origin()}}}},
  }.dump();
  server.reply("/api/v1/config", {.body = testing::signedEnvelope(config)});
  next.reply("/version.json", {.body = R"({"iosBuild": 9, "iosVersion": "2.3", "baseUrl": "https://get.example"})"});

  platform::AppDirectories directories = platform::AppDirectories::fromEnvironment();
  {
    platform::UserDefaults seed(platform::UserDefaults::pathIn(directories));
    seed.set(kServerKey, server.origin());
  }
  platform::UserDefaults defaults(platform::UserDefaults::pathIn(directories));
  platform::HttpSession http;
  http.setCookiePolicy(platform::HttpCookiePolicy::kAcceptAll);
  auto& bridge = testing::testSignerBridge();
  TavixSecurityManager security(
      defaults, http, [&](const std::string& p, const std::string& s) { return bridge.verifyConfigJSON(p, s); },
      {.cacheFilePath = signedConfigCachePath(directories)});
  EXPECT_EQ(security.currentServerURL(), server.origin()) << "kept: no reset marker in it";

  std::vector<SignedConfigData> published;
  auto subscription = security.signedConfig.observe([&](const SignedConfigData& c) { published.push_back(c); });
  bool done = false;
  security.fetchSignedAdminConfig([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }, 20s));

  ASSERT_EQ(published.size(), 1u);
  const SignedConfigData& shown = security.signedConfig.get();
  EXPECT_EQ(shown.posters.at(0).imageUrl, server.origin() + "/media/welcome.png");
  EXPECT_EQ(shown.adminShortcuts.at(0).iconUrl, server.origin() + "/news.png");
  EXPECT_EQ(shown.notices.at(0).createdAt, 1767000000);
  EXPECT_EQ(shown.appUpdate.iosBuild, 9);
  EXPECT_EQ(readFile(directories.data + "/tavix_signed_cfg.json"), config);
  EXPECT_EQ(defaults.value(kServerKey), next.origin());

  // A new start shows the cached configuration before any fetch.
  TavixSecurityManager restarted(
      defaults, http, [](const std::string&, const std::string&) -> std::string { return "{}"; },
      {.cacheFilePath = signedConfigCachePath(directories)});
  ASSERT_EQ(restarted.signedConfig.get().posters.size(), 1u);
  EXPECT_EQ(restarted.signedConfig.get().posters[0].id, "welcome");
  // Paths from the cache resolve against the current (now adopted) server.
  EXPECT_EQ(restarted.signedConfig.get().posters[0].imageUrl, next.origin() + "/media/welcome.png");

  // The update check asks the adopted server.
  AppUpdateManager updates(defaults, http, {.buildNumberText = "7", .versionText = "2.2"});
  EXPECT_EQ(updates.serverURL.get(), next.origin());
  updates.checkUpdate();
  EXPECT_EQ(updates.statusText.get(), "Checking for updates...");
  ASSERT_TRUE(runUntil([&] { return !updates.isChecking.get(); }, 20s));
  EXPECT_EQ(updates.statusText.get(), "Update available: v2.3 (9)");
  EXPECT_EQ(updates.latestInstallPageURL.get(), "https://get.example");

  next.reply("/version.json", {.body = R"({"iosBuild": 7})"});
  updates.checkUpdate();
  ASSERT_TRUE(runUntil([&] { return !updates.isChecking.get(); }, 20s));
  EXPECT_EQ(updates.statusText.get(), "Up to date \u2022 v2.2 (7)");
}

}  // namespace
}  // namespace tirn::services
