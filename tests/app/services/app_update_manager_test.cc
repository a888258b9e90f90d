/*
 * Drives the update manager against a scripted loopback server and checks what it publishes: the
 * status text, the checking flag and the addresses of the last successful check. A test usually
 * stores a server address in the private user defaults, makes a manager, which reads that address
 * at start-up, and then runs a check while the main loop turns. The order matters, because a reply
 * has to be scripted before the check that fetches it and the address stored before the manager is
 * made. Further tests cover the build and version labels, address clean-up, overlapping checks and
 * the deadline.
 */
#include "app/services/app_update_manager.h"

#include <gtest/gtest.h>

#include "tests/app/services/config_fixture_support.h"
#include "tests/platform/http_test_server_support.h"
#include "tests/platform/main_loop_support.h"

// Replies and options are written with designated initializers, naming
// only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::services {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::runUntil;
using testing::ScriptedHttpServer;
using testing::ServiceProfile;

constexpr char kVersionPath[] = "/version.json";

class AppUpdateManagerTest : public ::testing::Test {
 protected:
  // The profile and the server belong to the fixture and the managers are locals of the test
  // bodies, so a manager is destroyed before the defaults and the HTTP session it was given.
  ServiceProfile p;
  ScriptedHttpServer server{{.address = "127.0.0.2"}};

  // By default the running app is build 7, version 2.2, the yardstick for the replies below. The
  // default server lies under the reserved .invalid domain, so a test that forgets to store an
  // address cannot reach a real host. Passing nullopt stands for a build that carries no such
  // text.
  AppUpdateOptions options(std::optional<std::string> build = "7", std::optional<std::string> version = "2.2") {
    AppUpdateOptions made;
    made.servers = {.defaultServerURL = "https://updates.tirn.invalid",
                    .resetMarkers = ServerSettings::fromBuild().resetMarkers};
    made.buildNumberText = std::move(build);
    made.versionText = std::move(version);
    return made;
  }
  std::unique_ptr<AppUpdateManager> make(AppUpdateOptions made) {
    return std::make_unique<AppUpdateManager>(*p.defaults, p.http, std::move(made));
  }
  std::unique_ptr<AppUpdateManager> make() { return make(options()); }

  // Runs one check to its end; the status texts it published, in order.
  static std::vector<std::string> check(AppUpdateManager& manager) {
    std::vector<std::string> texts;
    // The observer hears changes, not the value present when it subscribes, so the list begins
    // with the text that checkUpdate sets. The subscription is kept in a variable so that it lasts
    // until the check has ended.
    auto subscription = manager.statusText.observe([&](const std::string& text) { texts.push_back(text); });
    manager.checkUpdate();
    // Twenty seconds is more than the default request deadline of 12 seconds, so a check that runs
    // into its deadline still finishes within this wait.
    EXPECT_TRUE(runUntil([&] { return !manager.isChecking.get(); }, 20s));
    return texts;
  }
};

TEST_F(AppUpdateManagerTest, StartUpKeepsTheStoredAddressUnlessItIsStale) {
  {
    // The block ends this manager before the table below changes the stored address, so that each
    // start-up is seen on its own.
    auto manager = make();
    EXPECT_EQ(manager->serverURL.get(), "https://updates.tirn.invalid");
    EXPECT_FALSE(p.defaults->value(kServerKey)) << "no stored value: the default, not stored";
    EXPECT_EQ(manager->statusText.get(), "Share link for other iPhones & Android");
    EXPECT_FALSE(manager->isChecking.get());
    EXPECT_FALSE(manager->latestInstallPageURL.get());
    EXPECT_FALSE(manager->latestOtaURL.get());
  }
  struct Case {
    std::string stored;
    std::string expected;
    // True when start-up is expected to replace the stored text with the default. That differs
    // from having no stored value, where the default is used but not written.
    bool storedDefault;
  };
  const Case cases[] = {
      {"", "https://updates.tirn.invalid", true},
      {"http://127.0.0.1:8080", "https://updates.tirn.invalid", true},
      {"http://192.168.0.4", "https://updates.tirn.invalid", true},
      {"  http://127.0.0.2:9//  ", "  http://127.0.0.2:9//  ", false},  // used as stored
      {"   ", "   ", false},  // no trimming here: only the empty text is stale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The value has to be stored before make(), since it is the start-up that judges it.
    p.defaults->set(kServerKey, c.stored);
    auto manager = make();
    EXPECT_EQ(manager->serverURL.get(), c.expected);
    EXPECT_EQ(p.defaults->value(kServerKey), c.storedDefault ? c.expected : c.stored);
  }
}

TEST_F(AppUpdateManagerTest, BuildNumberAndVersionLabel) {
  struct Case {
    std::optional<std::string> build;
    std::optional<std::string> version;
    std::int64_t number;
    std::string label;
  };
  // The build text has to be a whole signed integer that fits 64 bits; otherwise the number is 2.
  // So "+12" gives 12, while "1.2", a leading blank and a run of twenty nines all give 2. A
  // missing version reads 1.1, but a version that is present is shown as it stands, even "x".
  const Case cases[] = {
      {"7", "2.2", 7, "v2.2 (7)"},
      {"+12", "3.0", 12, "v3.0 (12)"},
      {"-3", "3.0", -3, "v3.0 (-3)"},
      {"1.2", "3.0", 2, "v3.0 (2)"},
      {"", std::nullopt, 2, "v1.1 (2)"},
      {"+", "x", 2, "vx (2)"},
      {" 7", "x", 2, "vx (2)"},
      {"99999999999999999999", "x", 2, "vx (2)"},
      {std::nullopt, std::nullopt, 2, "v1.1 (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build.value_or("<none>"));
    auto manager = make(options(c.build, c.version));
    EXPECT_EQ(manager->currentBuildNumber(), c.number);
    EXPECT_EQ(manager->currentVersionLabel(), c.label);
  }
}

TEST_F(AppUpdateManagerTest, UpdateServerURLTrimsAndDropsEveryTrailingSlash) {
  auto manager = make();
  // Trimming leaves "///" and dropping the slashes leaves nothing; the second text is empty after
  // trimming alone. An empty result is ignored, so neither the published address nor the store
  // changes.
  manager->updateServerURL("  ///  ");
  manager->updateServerURL(" \n ");
  EXPECT_EQ(manager->serverURL.get(), "https://updates.tirn.invalid");
  EXPECT_FALSE(p.defaults->value(kServerKey));
  manager->updateServerURL(" https://new.example/// ");
  EXPECT_EQ(manager->serverURL.get(), "https://new.example");
  EXPECT_EQ(p.defaults->value(kServerKey), "https://new.example");
}

TEST_F(AppUpdateManagerTest, StatusTextsForEachReply) {
  struct Case {
    const char* name;
    ScriptedHttpServer::Reply reply;
    std::string text;
  };
  // The three escaped bytes are the UTF-8 form of the bullet character.
  const std::string upToDate = "Up to date \xE2\x80\xA2 v2.2 (7)";
  // A build counts when it is a JSON number with a whole value that fits a signed 64-bit integer,
  // so 9.0 is taken as 9 but 9.5 and 2^63 are treated like a missing build and read as up to date.
  // 1e400 exceeds even a double, which fails the whole parse and reads as offline. In the last row
  // the JSON is valid, but 15 bytes plus 65536 blanks pass the size limit.
  const Case cases[] = {
      {"newer", {.body = R"({"iosBuild": 9, "iosVersion": "2.0"})"}, "Update available: v2.0 (9)"},
      {"newer as 9.0", {.body = R"({"iosBuild": 9.0})"}, "Update available: v1.1 (9)"},
      {"same build", {.body = R"({"iosBuild": 7, "iosVersion": "2.2"})"}, upToDate},
      {"build as text", {.body = R"({"iosBuild": "9"})"}, upToDate},
      {"build as fraction", {.body = R"({"iosBuild": 9.5})"}, upToDate},
      {"build as boolean", {.body = R"({"iosBuild": true})"}, upToDate},
      {"no keys", {.body = "{}"}, upToDate},
      {"older", {.body = R"({"iosBuild": 3})"}, upToDate},
      {"largest build", {.body = R"({"iosBuild": 9223372036854775807})"}, "Update available: v1.1 (9223372036854775807)"},
      {"2^63", {.body = R"({"iosBuild": 9223372036854775808})"}, upToDate},
      {"1e300", {.body = R"({"iosBuild": 1e300})"}, upToDate},
      {"1e400", {.body = R"({"iosBuild": 1e400})"}, kUpdateStatusOffline},
      {"key twice", {.body = R"({"iosBuild": 99, "iosBuild": 8, "iosVersion": "2.4"})"}, "Update available: v2.4 (8)"},
      {"NUL byte", {.body = std::string("{}\0", 3)}, kUpdateStatusOffline},
      {"array", {.body = "[1, 2]"}, kUpdateStatusOffline},
      {"bare number", {.body = "9"}, kUpdateStatusOffline},
      {"html page", {.contentType = "text/html", .body = "<html>Bad Gateway</html>"}, kUpdateStatusOffline},
      {"error status with JSON", {.status = 500, .body = R"({"iosBuild": 99})"}, kUpdateStatusOffline},
      {"not found", {.status = 404, .body = "{}"}, kUpdateStatusOffline},
      {"invalid UTF-8", {.body = "{\"iosVersion\": \"\xff\"}"}, kUpdateStatusOffline},
      {"too deep", {.body = std::string(100000, '[') + std::string(100000, ']')}, kUpdateStatusOffline},
      {"over 64 KiB", {.body = R"({"iosBuild": 9})" + std::string(64 * 1024, ' ')}, kUpdateStatusOffline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply(kVersionPath, c.reply);
    p.defaults->set(kServerKey, server.origin());
    auto manager = make();
    // The whole list is compared, so an extra or repeated status text in between would fail as
    // well.
    EXPECT_EQ(check(*manager), (std::vector<std::string>{"Checking for updates...", c.text}));
  }
}

TEST_F(AppUpdateManagerTest, TheAddressesOfASuccessfulCheck) {
  // The blanks and slashes are stored on purpose: the manager keeps publishing the text as stored
  // and cleans it up just for the request and the install page address.
  p.defaults->set(kServerKey, " " + server.origin() + "/// ");
  auto manager = make();
  server.reply(kVersionPath, {.body = R"({"iosBuild": 9, "iosVersion": "2.0"})"});
  check(*manager);
  EXPECT_EQ(server.requests(), std::vector<std::string>{kVersionPath}) << "trimmed, no trailing slash";
  EXPECT_EQ(manager->serverURL.get(), " " + server.origin() + "/// ");
  EXPECT_EQ(manager->latestInstallPageURL.get(), server.origin());
  EXPECT_FALSE(manager->latestOtaURL.get());

  // This reply has no build number, so it announces nothing newer, yet its addresses are taken
  // over. The link's own scheme is no obstacle here, as it is for the popup.
  server.reply(kVersionPath, {.body = R"({"iosOtaUrl": "itms-services://?action=download-manifest",
                                         "baseUrl": "https://get.example/install"})"});
  check(*manager);
  EXPECT_EQ(manager->latestOtaURL.get(), "itms-services://?action=download-manifest");
  EXPECT_EQ(manager->latestInstallPageURL.get(), "https://get.example/install");

  // A link that does not parse clears the one from the check before, and a baseUrl that is not
  // text falls back to the server's own address.
  server.reply(kVersionPath, {.body = R"({"iosOtaUrl": "not a url", "baseUrl": 5})"});
  check(*manager);
  EXPECT_FALSE(manager->latestOtaURL.get());
  EXPECT_EQ(manager->latestInstallPageURL.get(), server.origin());

  // A failed check keeps the addresses of the last successful one.
  server.reply(kVersionPath, {.body = R"({"baseUrl": "https://kept.example"})"});
  check(*manager);
  server.reply(kVersionPath, {.status = 503, .body = "busy"});
  EXPECT_EQ(check(*manager).back(), kUpdateStatusOffline);
  EXPECT_EQ(manager->latestInstallPageURL.get(), "https://kept.example");
}

TEST_F(AppUpdateManagerTest, AnInvalidAddressSendsNothing) {
  for (const char* address : {"not a url", "http://bad host", "%zz"}) {
    SCOPED_TRACE(address);
    p.defaults->set(kServerKey, address);
    auto manager = make();
    // The flag's changes are recorded because its final value alone would hide a brief switch to
    // true. No main loop runs here: the refusal is complete when checkUpdate returns.
    std::vector<bool> flags;
    auto subscription = manager->isChecking.observe([&](bool value) { flags.push_back(value); });
    manager->checkUpdate();
    EXPECT_EQ(manager->statusText.get(), "Invalid update server URL");
    EXPECT_FALSE(manager->isChecking.get());
    EXPECT_TRUE(flags.empty());
  }
}

TEST_F(AppUpdateManagerTest, ASecondCheckWhileOneRunsDoesNothing) {
  // The delay keeps the first request open long enough for the third call below to arrive while it
  // is still running.
  server.reply(kVersionPath, {.behaviour = ScriptedHttpServer::Behaviour::kDelayed,
                              .body = R"({"iosBuild": 9, "iosVersion": "2.0"})", .delay = 300ms});
  p.defaults->set(kServerKey, server.origin());
  auto manager = make();
  std::vector<std::pair<std::string, bool>> updates;  // status text and flag at each change of either
  // Each observer also reads the other property, which shows the order of the updates: the flag
  // rises while the old text is still up, and it falls after the result text is in place.
  auto texts = manager->statusText.observe(
      [&](const std::string& text) { updates.emplace_back(text, manager->isChecking.get()); });
  auto flags = manager->isChecking.observe(
      [&](bool flag) { updates.emplace_back(manager->statusText.get(), flag); });
  manager->checkUpdate();
  // This call comes before the main loop has run, the one further down after the server has seen
  // the request. Both moments must be covered by the flag.
  manager->checkUpdate();
  ASSERT_TRUE(runUntil([&] { return server.requestCount(kVersionPath) == 1; }));
  manager->checkUpdate();
  ASSERT_TRUE(runUntil([&] { return !manager->isChecking.get(); }));
  EXPECT_EQ(server.requestCount(kVersionPath), 1);
  // The flag turns false in an update of its own, after the final text.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"Share link for other iPhones & Android", true},
      {"Checking for updates...", true},
      {"Update available: v2.0 (9)", true},
      {"Update available: v2.0 (9)", false},
  };
  EXPECT_EQ(updates, expected);
}

TEST_F(AppUpdateManagerTest, ASilentOrDripFeedingServerEndsAtTheDeadline) {
  for (auto behaviour : {ScriptedHttpServer::Behaviour::kSilent, ScriptedHttpServer::Behaviour::kDrip}) {
    // A dripping server keeps sending bytes, so a timeout on silence would not end the request.
    // The deadline has to cover the request as a whole.
    server.reply(kVersionPath, {.behaviour = behaviour, .dripInterval = 20ms});
    p.defaults->set(kServerKey, server.origin());
    AppUpdateOptions made = options();
    made.requestDeadline = 300ms;
    auto manager = make(made);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check(*manager).back(), kUpdateStatusOffline);
    // The bound lies well above the 300 ms set here, to allow for a slow machine, and below the
    // default of 12 seconds, so a manager that ignored the option would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }
  // The loop overrides the deadline, so the default limits are checked separately here.
  EXPECT_EQ(AppUpdateOptions{}.requestDeadline, 12s);
  EXPECT_EQ(AppUpdateOptions{}.maxBodyBytes, 64u * 1024);
}

TEST_F(AppUpdateManagerTest, AnUnreachableServerIsOffline) {
  std::string origin;
  {
    // A server is started just to obtain a port and is destroyed at the end of the block, so
    // nothing listens at the address when the check runs.
    ScriptedHttpServer gone({.address = "127.0.0.2"});
    origin = gone.origin();
  }
  p.defaults->set(kServerKey, origin);
  auto manager = make();
  EXPECT_EQ(check(*manager), (std::vector<std::string>{"Checking for updates...", kUpdateStatusOffline}));
}

}  // namespace
}  // namespace tirn::services
