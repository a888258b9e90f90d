/*
 * Drives a TavixSecurityManager against scripted local HTTP servers and checks what it stores,
 * publishes and caches from signed configuration replies. A test writes server addresses into the
 * profile's defaults, builds a manager, which loads the cache and may replace a stale address, and
 * then runs passes that ask the current server first and the fallbacks after it. The defaults and
 * the cache file outlive a manager, so building a second one in the same test stands for a
 * restart. Call counts on the servers and on the signature check accumulate over a whole test,
 * including its loops.
 */
#include "app/services/tavix_security_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

#include "tests/app/services/config_fixture_support.h"
#include "tests/app/services/tavix_security_manager_support.h"
#include "tests/platform/http_test_server_support.h"
#include "tests/platform/main_loop_support.h"

// Replies and options are written with designated initializers, naming
// only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::services {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::CountingCheck;
using testing::readFile;
using testing::runUntil;
using testing::ScriptedHttpServer;
using testing::ServiceProfile;
using testing::signedEnvelope;
using testing::writeFile;

constexpr char kConfigPath[] = "/api/v1/config";

ScriptedHttpServer::Reply answer(std::string body) { return {.body = std::move(body)}; }

// Only the permission bits are kept: a directory whose st_mode is 040700 gives 0700. A path that
// cannot be read gives -1, which equals no real mode, so a missing file fails the comparison.
int modeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Managers are locals of the tests, so they are destroyed before the defaults, HTTP session and
// check they were built on.
class SecurityManagerTest : public ::testing::Test {
 protected:
  ServiceProfile p;
  CountingCheck check;
  ScriptedHttpServer a{{.address = "127.0.0.2"}};
  ScriptedHttpServer b{{.address = "127.0.0.2"}};
  ScriptedHttpServer c{{.address = "127.0.0.2"}};

  // The default server lies under .invalid, a reserved domain that never resolves, so a test that
  // ends up with it contacts no real host. The reset markers come from the build, which makes the
  // stale-address cases exercise the list the program itself uses.
  SecurityManagerOptions options() {
    SecurityManagerOptions made;
    made.servers = {.defaultServerURL = "https://updates.tirn.invalid",
                    .resetMarkers = ServerSettings::fromBuild().resetMarkers};
    made.cacheFilePath = signedConfigCachePath(p.profile.directories());
    return made;
  }
  std::unique_ptr<TavixSecurityManager> make(SecurityManagerOptions made) {
    return std::make_unique<TavixSecurityManager>(*p.defaults, p.http, check.check(), std::move(made));
  }
  std::unique_ptr<TavixSecurityManager> make() { return make(options()); }

  // Runs one pass to its end by turning the main loop; the callback comes after failed passes too.
  // A failed ASSERT_TRUE leaves only this helper, so the calling test goes on to its own
  // expectations.
  static void fetch(TavixSecurityManager& manager) {
    bool done = false;
    manager.fetchSignedAdminConfig([&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }, 20s));
  }
  // Call this before make() when start-up should see the addresses. An empty fallback list is
  // stored as an empty array.
  void storeServers(const std::string& current, const std::vector<std::string>& fallbacks) {
    p.defaults->set(kServerKey, current);
    p.defaults->set(kFallbackServersKey, fallbacks);
  }
};

// No address is stored beforehand, so the manager has to write the default itself. Server a has no
// scripted reply here; only the request it receives matters.
TEST_F(SecurityManagerTest, StartUpStoresTheDefaultAndAsksItFirst) {
  SecurityManagerOptions made = options();
  made.servers.defaultServerURL = a.origin();
  auto manager = make(made);
  EXPECT_EQ(p.defaults->value(kServerKey), a.origin());
  EXPECT_EQ(manager->currentServerURL(), a.origin());
  EXPECT_EQ(manager->signedConfig.get(), defaultLocalConfig());
  EXPECT_EQ(manager->lastSeenNoticeAt.get(), 0);
  EXPECT_EQ(TavixSecurityManagerProbe::cfgFilePath(*manager), p.cachePath());
  fetch(*manager);
  EXPECT_EQ(a.requests(), std::vector<std::string>{kConfigPath});
}

TEST_F(SecurityManagerTest, StaleStoredAddressesAreReplacedByTheDefault) {
  struct Case {
    json stored;
    bool replaced;
  };
  // Text that is blank after trimming counts as absent. The kept cases must stay exactly as
  // stored, spaces and final slash included, because trimming happens on reading and not in the
  // defaults.
  const Case cases[] = {
      {"", true},
      {" \n\t", true},
      {"http://192.168.1.20:8080", true},
      {"http://127.0.0.1:8000/", true},
      {"http://10.0.2.2:3000", true},
      {"http://tirn-devbox:8000", true},
      {"https://abc.ngrok-free.app", true},
      {"https://cfg.example/?via=127.0.0.1", true},  // a marker anywhere, not only in the host
      {5, true},                                     // not a text: as if nothing were stored
      {"http://127.0.0.2:8000", false},
      {"  https://cfg.example/ ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    p.defaults->set(kServerKey, c.stored);
    auto manager = make();
    EXPECT_EQ(p.defaults->value(kServerKey), c.replaced ? json("https://updates.tirn.invalid") : c.stored);
  }
  p.defaults->set(kServerKey, "  https://cfg.example// ");
  EXPECT_EQ(make()->currentServerURL(), "https://cfg.example/");
}

TEST_F(SecurityManagerTest, AnAcceptedConfigurationIsCachedPublishedAndItsServersAdopted) {
  // The active address is padded with spaces and one fallback is no HTTP address. What reaches the
  // defaults is the trimmed origin of b and a list holding only c.
  const std::string config = json{
      {"posters", {{{"id", "p1"}, {"image_url", "img/p1.png"}}}},
      {"cloud", {{"active_server_url", " " + b.origin() + " "}, {"fallback_urls", {c.origin(), "ftp://no"}}}},
  }.dump(2);  // the cache holds it compact
  a.reply(kConfigPath, answer(signedEnvelope(config)));
  storeServers(a.origin(), {});
  auto manager = make();
  int publications = 0;
  // The subscription does not report the value already held, so the count of one below comes from
  // the pass alone.
  auto subscription = manager->signedConfig.observe([&](const SignedConfigData&) { ++publications; });
  fetch(*manager);

  EXPECT_EQ(check.calls, 1);
  EXPECT_EQ(publications, 1);
  const SignedConfigData& published = manager->signedConfig.get();
  ASSERT_EQ(published.posters.size(), 1u);
  EXPECT_EQ(published.posters[0].imageUrl, a.origin() + "/img/p1.png") << "resolved against the server that answered";
  EXPECT_EQ(readFile(p.cachePath()), json::parse(config).dump());
  EXPECT_EQ(modeOf(p.cachePath()), 0600);
  EXPECT_EQ(modeOf(p.profile.directories().data), 0700);
  EXPECT_EQ(p.defaults->value(kServerKey), b.origin());
  EXPECT_EQ(p.defaults->value(kFallbackServersKey), json::array({c.origin()}));
  EXPECT_EQ(manager->currentServerURL(), b.origin());

  // A second pass asks the adopted server; the same configuration is
  // accepted (and cached) again.
  b.reply(kConfigPath, answer(signedEnvelope(config)));
  fetch(*manager);
  EXPECT_EQ(b.requestCount(kConfigPath), 1);
  EXPECT_EQ(a.requestCount(kConfigPath), 1);
  // An equal configuration is published again, so observers cannot take a call to mean that
  // something changed.
  EXPECT_EQ(publications, 2);
}

TEST_F(SecurityManagerTest, EmptyServerEntriesLeaveTheStoredAddresses) {
  a.reply(kConfigPath,
          answer(signedEnvelope(R"({"cloud": {"active_server_url": "", "fallback_urls": []}})")));
  // The final slash makes a rewrite visible: had the empty entry been adopted, or the address
  // normalized and saved, the stored text would differ.
  storeServers(a.origin() + "/", {b.origin()});
  auto manager = make();
  fetch(*manager);
  EXPECT_EQ(check.calls, 1);
  EXPECT_EQ(p.defaults->value(kServerKey), a.origin() + "/");
  EXPECT_EQ(p.defaults->value(kFallbackServersKey), json::array({b.origin()}));
  EXPECT_EQ(b.requests().size(), 0u);
}

TEST_F(SecurityManagerTest, ABadSignatureFallsThroughToTheNextServer) {
  // This envelope is well formed, so it reaches the check and fails there, which accounts for two
  // calls in all. Its maintenance flag would show if the rejected payload were applied.
  a.reply(kConfigPath, answer(testing::envelopeWithForeignSignature(R"({"maintenance": {"enabled": true}})")));
  b.reply(kConfigPath, answer(signedEnvelope(R"({"posters": [{"id": "from-b", "image_url": "/b.png"}]})")));
  storeServers(a.origin(), {b.origin()});
  auto manager = make();
  fetch(*manager);
  EXPECT_EQ(check.calls, 2);
  EXPECT_FALSE(manager->signedConfig.get().maintenance.enabled);
  EXPECT_EQ(manager->signedConfig.get().posters.at(0).id, "from-b");
  EXPECT_EQ(manager->signedConfig.get().posters.at(0).imageUrl, b.origin() + "/b.png");
}

TEST_F(SecurityManagerTest, EnvelopeVariantsAreRejectedWithoutCallingTheCheck) {
  // The signature matches the payload, so a rejection below comes from the shape or size of the
  // reply and not from the signature.
  const std::string payload = testing::base64Of("{}");
  const std::string signature = testing::testSignatureOf(payload);
  // "ok" has to be the boolean true; the text "true", the number 1 and a missing entry all fail.
  // Payload and signature must both be present as texts. The nested brackets must not exhaust the
  // stack, and a zero byte after a complete envelope already spoils it.
  const std::string cases[] = {
      "",
      "<html><body>502 Bad Gateway</body></html>",
      "[]",
      "\"ok\"",
      json{{"ok", false}, {"payload_b64", payload}, {"sig_b64", signature}}.dump(),
      json{{"ok", "true"}, {"payload_b64", payload}, {"sig_b64", signature}}.dump(),
      json{{"ok", 1}, {"payload_b64", payload}, {"sig_b64", signature}}.dump(),
      json{{"payload_b64", payload}, {"sig_b64", signature}}.dump(),
      json{{"ok", true}, {"payload_b64", payload}}.dump(),
      json{{"ok", true}, {"sig_b64", signature}}.dump(),
      json{{"ok", true}, {"payload_b64", payload}, {"sig_b64", nullptr}}.dump(),
      json{{"ok", true}, {"payload_b64", 5}, {"sig_b64", signature}}.dump(),
      std::string(100000, '[') + std::string(100000, ']'),
      signedEnvelope("{}") + std::string(1, '\0'),
      // Over the body cap: a valid envelope padded past 1 MiB.
      signedEnvelope("{}") + std::string((1 << 20) + 1, ' '),
  };
  storeServers(a.origin(), {b.origin()});
  for (const std::string& body : cases) {
    SCOPED_TRACE(body.substr(0, 60));
    a.reply(kConfigPath, answer(body));
    auto manager = make();
    // b keeps its count across the cases, so each case compares with the count taken just before
    // its own pass.
    int before = b.requestCount(kConfigPath);
    fetch(*manager);
    EXPECT_EQ(check.calls, 0);
    EXPECT_EQ(b.requestCount(kConfigPath), before + 1) << "the next server is asked";
    EXPECT_EQ(manager->signedConfig.get(), defaultLocalConfig());
    EXPECT_FALSE(readFile(p.cachePath()));
  }
}

TEST_F(SecurityManagerTest, VerdictsThatHoldNoDocumentAreRejected) {
  // 300 nested arrays are valid JSON, so their rejection comes from depth alone.
  std::string deep = std::string(300, '[') + std::string(300, ']');
  // The core inserts the payload unchanged, so a payload that is no JSON
  // makes the verdict unreadable.
  for (const std::string& config : {std::string("\"text\""), std::string("5"), std::string("null"), deep,
                                    std::string("hello"), std::string("")}) {
    SCOPED_TRACE(config.substr(0, 20));
    a.reply(kConfigPath, answer(signedEnvelope(config)));
    storeServers(a.origin(), {});
    auto manager = make();
    fetch(*manager);
    EXPECT_EQ(manager->signedConfig.get(), defaultLocalConfig());
    EXPECT_FALSE(readFile(p.cachePath()));
  }
  // An array is a document: it is cached, and reads as the default.
  a.reply(kConfigPath, answer(signedEnvelope("[1, 2]")));
  auto manager = make();
  fetch(*manager);
  EXPECT_EQ(readFile(p.cachePath()), "[1,2]");
  EXPECT_EQ(manager->signedConfig.get(), defaultLocalConfig());
}

TEST_F(SecurityManagerTest, WhenEveryServerFailsNothingChanges) {
  const std::string cached = R"({"maintenance":{"enabled":true,"title":"Cached"}})";
  ASSERT_TRUE(writeFile(p.cachePath(), cached));
  // Each usable candidate fails in its own way: a never answers, b has a bad signature, c
  // redirects to a local file, and drip sends a body that does not end. The two malformed
  // fallbacks stand among them to show that they do not stop the pass.
  a.reply(kConfigPath, {.behaviour = ScriptedHttpServer::Behaviour::kSilent});
  b.reply(kConfigPath, answer(testing::envelopeWithForeignSignature(R"({"cloud":{"active_server_url":"https://x"}})")));
  c.redirect(kConfigPath, "file:///etc/passwd");
  ScriptedHttpServer drip({.address = "127.0.0.2"});
  drip.reply(kConfigPath, {.behaviour = ScriptedHttpServer::Behaviour::kDrip, .dripInterval = 20ms});
  storeServers(a.origin(), {"not-a-server", b.origin(), c.origin(), drip.origin(), "http://bad host"});
  p.defaults->set(kLastNoticeKey, 4);

  SecurityManagerOptions made = options();
  // The limit applies to each request and not to the pass: a uses up its 300 ms, and drip must
  // still be asked afterwards.
  made.requestDeadline = 300ms;
  auto manager = make(made);
  const SignedConfigData before = manager->signedConfig.get();
  EXPECT_TRUE(before.maintenance.enabled);
  // Read after the manager is built, so anything start-up wrote is already included and a
  // difference can only come from the pass.
  const auto defaultsBytes = readFile(p.profile.defaultsPath());
  int publications = 0;
  auto subscription = manager->signedConfig.observe([&](const SignedConfigData&) { ++publications; });
  fetch(*manager);

  EXPECT_EQ(a.requestCount(kConfigPath), 1);
  EXPECT_EQ(b.requestCount(kConfigPath), 1);
  EXPECT_EQ(c.requestCount(kConfigPath), 1);
  EXPECT_EQ(drip.requestCount(kConfigPath), 1);
  EXPECT_EQ(publications, 0);
  EXPECT_EQ(manager->signedConfig.get(), before);
  EXPECT_EQ(readFile(p.cachePath()), cached);
  EXPECT_EQ(readFile(p.profile.defaultsPath()), defaultsBytes);
}

TEST_F(SecurityManagerTest, RestartsFromTheCacheWithoutAskingAnyone) {
  a.reply(kConfigPath,
          answer(signedEnvelope(R"({"shortcuts": [{"id": "s", "name": "S", "url": "https://s", "icon_url": "i.png"}]})")));
  storeServers(a.origin(), {});
  {
    auto manager = make();
    fetch(*manager);
    EXPECT_EQ(manager->signedConfig.get().adminShortcuts.size(), 1u);
  }
  // The first manager ended with its block, so what the next one shows comes from the stored
  // state.
  p.restartDefaults();
  auto restarted = make();
  ASSERT_EQ(restarted->signedConfig.get().adminShortcuts.size(), 1u);
  // The cache keeps the payload as it was sent, with "i.png" still relative, so the address is
  // resolved again at start-up. The payload named no new server, so a is still the current one.
  EXPECT_EQ(restarted->signedConfig.get().adminShortcuts[0].iconUrl, a.origin() + "/i.png");
  EXPECT_EQ(a.requestCount(kConfigPath), 1);
  EXPECT_EQ(check.calls, 1) << "the cache is not checked again";

  // An empty or unreadable cache leaves the default.
  for (const std::string& contents : {std::string(""), std::string("\xff\xfe")}) {
    // The bytes ff fe are not valid UTF-8, so the JSON parser refuses them.
    ASSERT_TRUE(writeFile(p.cachePath(), contents));
    EXPECT_EQ(make()->signedConfig.get(), defaultLocalConfig());
  }
}

TEST_F(SecurityManagerTest, CandidatesAreFilteredAndShapedLikeTheCurrentServer) {
  // An HTTP error status moves the pass on to the next candidate, whether it is 404 or 500.
  a.reply(kConfigPath, {.status = 404, .body = "missing"});
  b.reply(kConfigPath, {.status = 500, .body = "{}"});
  // Dropping one slash leaves "a/", so the request path starts with "//". The fallback " a/ " is
  // trimmed to plain "a", which counts as a different candidate, and a is therefore asked a second
  // time.
  p.defaults->set(kServerKey, a.origin() + "//");
  p.defaults->set(kFallbackServersKey, json::array({" " + a.origin() + "/ ", "ftp://x", "HTTP://x",
                                                    b.origin() + "/", b.origin(), 7, "https://a b"}));
  auto manager = make();
  fetch(*manager);
  // The current server keeps one of its two slashes.
  EXPECT_EQ(a.requests(), (std::vector<std::string>{"//api/v1/config", kConfigPath}));
  // "b/" and "b" are one server; its request has no "//".
  EXPECT_EQ(b.requests(), std::vector<std::string>{kConfigPath});
}

TEST_F(SecurityManagerTest, ALatePassNeverOverwritesANewerSuccessfulOne) {
  const std::string older = R"({"posters": [{"id": "older"}], "cloud": {"active_server_url": "https://older.example",
                                "fallback_urls": ["https://older-fallback.example"]}})";
  const std::string newer = R"({"posters": [{"id": "newer"}], "cloud": {"active_server_url": "https://newer.example",
                                "fallback_urls": ["https://newer-fallback.example"]}})";
  a.reply(kConfigPath, {.behaviour = ScriptedHttpServer::Behaviour::kDelayed, .body = signedEnvelope(older),
                        .delay = 600ms});
  b.reply(kConfigPath, answer(signedEnvelope(newer)));
  storeServers(a.origin(), {});
  auto manager = make();
  bool olderDone = false;
  manager->fetchSignedAdminConfig([&] { olderDone = true; });
  // The first pass must have reached a before the stored address changes; otherwise it could pick
  // up b and there would be no late reply to test.
  ASSERT_TRUE(runUntil([&] { return a.requestCount(kConfigPath) == 1; }));
  // A pass reads the stored address when it starts, so the second one goes to b without a new
  // manager.
  p.defaults->set(kServerKey, b.origin());
  fetch(*manager);
  EXPECT_EQ(manager->signedConfig.get().posters.at(0).id, "newer");
  // A pass whose result is set aside still calls its callback.
  ASSERT_TRUE(runUntil([&] { return olderDone; }));

  EXPECT_EQ(check.calls, 2) << "the older reply was checked, then set aside";
  EXPECT_EQ(manager->signedConfig.get().posters.at(0).id, "newer");
  EXPECT_EQ(readFile(p.cachePath()), json::parse(newer).dump());
  EXPECT_EQ(p.defaults->value(kServerKey), "https://newer.example");
  EXPECT_EQ(p.defaults->value(kFallbackServersKey), json::array({"https://newer-fallback.example"}));
}

TEST_F(SecurityManagerTest, DestroyingTheManagerEndsItsPassesQuietly) {
  a.reply(kConfigPath, {.behaviour = ScriptedHttpServer::Behaviour::kDelayed, .body = signedEnvelope("{}"),
                        .delay = 200ms});
  storeServers(a.origin(), {});
  bool done = false;
  {
    auto manager = make();
    manager->fetchSignedAdminConfig([&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return a.requestCount(kConfigPath) == 1; }));
  }
  // The condition is never true, so the loop turns for the full 500 ms, well past the 200 ms
  // delay. Without that wait the expectations would hold merely because the reply had not come
  // yet.
  runUntil([] { return false; }, 500ms);
  EXPECT_FALSE(done);
  EXPECT_EQ(check.calls, 0);
}

TEST_F(SecurityManagerTest, NoticesSeenOnlyRise) {
  auto manager = make();
  manager->markNoticesSeen(10);
  EXPECT_EQ(manager->lastSeenNoticeAt.get(), 10);
  // Taken after the first mark was saved, so an equal or lower mark has to leave the file byte for
  // byte the same.
  const auto bytes = readFile(p.profile.defaultsPath());
  int publications = 0;
  auto subscription = manager->lastSeenNoticeAt.observe([&](std::int64_t) { ++publications; });
  manager->markNoticesSeen(10);
  manager->markNoticesSeen(-3);
  EXPECT_EQ(publications, 0);
  EXPECT_EQ(readFile(p.profile.defaultsPath()), bytes) << "nothing written";
  // The largest value shows that the number is stored as an integer: a double is exact only up to
  // 2^53 and would round this one up to 2^63.
  manager->markNoticesSeen(INT64_MAX);
  p.restartDefaults();
  EXPECT_EQ(make()->lastSeenNoticeAt.get(), INT64_MAX);
}

TEST(SignedConfigCachePathTest, NeverFallsBackToASharedFolder) {
  testing::TemporaryProfile profile;
  platform::AppDirectories dirs = profile.directories();
  EXPECT_EQ(signedConfigCachePath(dirs), dirs.data + "/tavix_signed_cfg.json");
  EXPECT_EQ(modeOf(dirs.data), 0700);

  // A data directory that cannot be made: the private runtime directory.
  ASSERT_TRUE(writeFile(profile.root() + "/blocker", "x"));
  // "blocker" is a regular file, so no directory can be created beneath it, whatever rights the
  // test runs with.
  dirs.data = profile.root() + "/blocker/tirn";
  std::string runtimePath = signedConfigCachePath(dirs);
  // The environment must provide XDG_RUNTIME_DIR, since the expected path is built from it.
  EXPECT_EQ(runtimePath, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tirn/tavix_signed_cfg.json");
  EXPECT_EQ(modeOf(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tirn"), 0700);

  // No runtime directory either: a fresh private folder, never /tmp itself.
  std::string runtime = std::getenv("XDG_RUNTIME_DIR");
  // The old value was copied into a string first, because unsetting may invalidate the pointer
  // from getenv. It is restored right after the call, before an assertion can leave the test.
  unsetenv("XDG_RUNTIME_DIR");
  std::string temporaryPath = signedConfigCachePath(dirs);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ASSERT_FALSE(temporaryPath.empty());
  std::string folder = temporaryPath.substr(0, temporaryPath.rfind('/'));
  EXPECT_NE(folder, "/tmp");
  EXPECT_EQ(modeOf(folder), 0700);
  // rmdir removes only an empty folder, which suffices because nothing was written to the returned
  // path.
  rmdir(folder.c_str());
}

}  // namespace
}  // namespace tirn::services
