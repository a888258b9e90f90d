/*
 * Exercises switching the DNS shield on and off along its two routes: encrypted DNS set through
 * resolved on a private bus, or, when that is missing or refuses, a profile served from a loopback
 * listener and opened in a browser. The fixture wires a manager to these collaborators and counts
 * what it publishes; a test triggers an action, runs the main loop until the expected number of
 * publications or a completion has arrived, then compares the state. The later tests follow one
 * hand-over's resources: its background task, its listener and its descriptors. The last two
 * launch through GIO for real.
 */
#include "app/services/dns_shield_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/services/dns_profile.h"
#include "platform/main_queue.h"
#include "tests/app/services/services_test_support.h"
#include "tests/app/services/test_browser_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"
#include "tests/platform/resolve1_service_support.h"
#include "tests/platform/tcp_client_support.h"

namespace tirn::services {
namespace {

using namespace std::chrono_literals;
using platform::FakeBackgroundTasks;
using testing::PrivateBus;
using testing::RecordingLauncher;
using testing::Resolve1Service;
using testing::runUntil;
using testing::TemporaryProfile;

// The link index is given both to the settings client and to the fake resolve1 service. They must
// agree, or the client would address a link the service does not have.
constexpr int kLink = 3;
constexpr char kActive[] = "Active (Settings -> VPN & Device Management -> DNS)";
constexpr char kProfileReady[] = "Profile ready: Settings -> Profile Downloaded -> Install";
constexpr char kHandOverFailed[] = "Could not start local profile installer";
constexpr char kSwitchedOff[] = "Off (Remove DNS profile in iOS Settings if installed)";

// One manager with real collaborators where Linux has them: the resolved
// client (on a private bus, with or without the test's resolve1 service),
// the user defaults file of a private profile, and a launcher that records
// what it opens.
class ShieldFixture {
 public:
  struct Setup {
    bool resolved = true;
    bool denyChanges = false;
    // Fifteen seconds outlasts the tests that keep this default, so a hand-over there does not end
    // because its hold ran out.
    std::chrono::milliseconds hold{15000};
  };
  // Members are initialised in the order of their declaration, so the profile and the bus exist
  // before the defaults and settings that take a path and an address from them.
  explicit ShieldFixture(Setup setup)
      : defaults_(profile_.defaultsPath()),
        settings_(platform::ResolvedDnsSettings::Options{bus_.address(), [] { return kLink; }}) {
    // When this is skipped the bus still runs but nobody owns the resolve1 name, which is how a
    // system without resolved looks to the client.
    if (setup.resolved) {
      resolved_.emplace(bus_.address(), std::vector<int>{kLink});
      resolved_->denyChanges(setup.denyChanges);
    }
    DnsShieldManager::Options options;
    options.handOverHold = setup.hold;
    manager_ = std::make_unique<DnsShieldManager>(
        DnsShieldManager::Dependencies{tasks_, settings_, defaults_, launcher_.launcher(), {}, [] {}}, options);
    // One counter serves three properties, so tests wait for a number of notifications and not for
    // a particular property. A notification does not imply a different value: refreshing an
    // enabled shield is awaited as two, though just the status text ends up different.
    subscriptions_.push_back(manager_->isEnabled.observe([this](const bool&) { ++publications_; }));
    subscriptions_.push_back(manager_->statusMessage.observe([this](const std::string&) { ++publications_; }));
    subscriptions_.push_back(manager_->showProfileGuide.observe([this](const bool&) { ++publications_; }));
  }

  DnsShieldManager& manager() { return *manager_; }
  // The subscriptions go before the manager whose properties they watch; the declaration order
  // below gives the same sequence on destruction. Afterwards manager() and state() must not be
  // used, as both dereference the manager.
  void release() {
    subscriptions_.clear();
    manager_.reset();
  }
  FakeBackgroundTasks& tasks() { return tasks_; }
  RecordingLauncher& launcher() { return launcher_; }
  platform::UserDefaults& defaults() { return defaults_; }
  Resolve1Service* resolved() { return resolved_ ? &*resolved_ : nullptr; }
  int publications() const { return publications_; }
  // A missing value and one that is not a boolean both give nullopt. In the tests
  // EXPECT_FALSE(flag()) therefore means that nothing is stored, while comparing with false means
  // that false was stored.
  std::optional<bool> flag() const {
    auto value = defaults_.value(DnsShieldManager::kProfileInstalledKey);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
  }
  // Runs the main loop until `n` more publications arrived.
  bool waitForPublications(int n) {
    // The target counts from the moment of the call: with 2 publications so far and n = 3, the
    // wait ends at 5. Call it right after the action, before the main loop runs, or publications
    // already delivered would be missed and the wait would time out.
    int target = publications_ + n;
    return runUntil([&] { return publications_ >= target; }, 10s);
  }

  struct State {
    bool enabled;
    std::string status;
    bool guide;
  };
  State state() const {
    return {manager_->isEnabled.get(), manager_->statusMessage.get(), manager_->showProfileGuide.get()};
  }

 private:
  TemporaryProfile profile_;
  PrivateBus bus_;
  std::optional<Resolve1Service> resolved_;
  platform::UserDefaults defaults_;
  platform::ResolvedDnsSettings settings_;
  FakeBackgroundTasks tasks_;
  RecordingLauncher launcher_;
  std::unique_ptr<DnsShieldManager> manager_;
  std::vector<platform::Subscription> subscriptions_;
  int publications_ = 0;
};

// A macro and not a function, so that a failure is reported at the line of the test that used it.
// The state is read once, so the three comparisons see the same moment.
#define EXPECT_STATE(fixture, wantEnabled, wantStatus, wantGuide) \
  do {                                                           \
    auto s = (fixture).state();                                  \
    EXPECT_EQ(s.enabled, wantEnabled);                           \
    EXPECT_EQ(s.status, wantStatus);                             \
    EXPECT_EQ(s.guide, wantGuide);                               \
  } while (0)

TEST(DnsShieldManagerTest, WithResolvedTheShieldIsTheSystemsEncryptedDns) {
  ShieldFixture f({});
  ASSERT_TRUE(f.resolved() && f.resolved()->ok());
  EXPECT_STATE(f, false, "Off", false);

  f.manager().setEnabled(true);
  EXPECT_EQ(f.publications(), 0) << "nothing is published before the system answers";
  ASSERT_TRUE(f.waitForPublications(2));
  EXPECT_STATE(f, true, kActive, false);
  EXPECT_FALSE(f.flag()) << "the stored flag is untouched";
  EXPECT_TRUE(f.launcher().opened().empty()) << "no profile is handed over";
  // The fake service records what it was told, so this checks the request that crossed the bus and
  // not just the manager's own idea of it.
  const auto& link = f.resolved()->links()[kLink];
  ASSERT_EQ(link.dns.size(), 4u);
  EXPECT_EQ(link.dns[0].bytes, (std::vector<guint8>{94, 140, 14, 14}));
  EXPECT_EQ(link.dns[0].serverName, "dns.adguard-dns.com");
  EXPECT_EQ(link.dnsOverTLS, "yes");

  // Present settings count even though the profile flag is false.
  f.manager().refreshStatus();
  ASSERT_TRUE(f.waitForPublications(2));
  EXPECT_STATE(f, true, "System DNS Shield Active", false);

  // The flag is set by hand because the resolved route leaves it alone; without a true value there
  // would be no clearing to observe.
  f.defaults().set(DnsShieldManager::kProfileInstalledKey, true);
  f.manager().setEnabled(false);
  EXPECT_EQ(f.flag(), false) << "cleared before the system answers";
  ASSERT_TRUE(f.waitForPublications(3));
  EXPECT_STATE(f, false, kSwitchedOff, false);
  // Switching off undoes the link's settings with a single revert call, so the service is left
  // with its own configuration.
  EXPECT_EQ(f.resolved()->links()[kLink].reverts, 1);

  f.manager().refreshStatus();
  ASSERT_TRUE(f.waitForPublications(2));
  EXPECT_STATE(f, false, "Off", false);
}

TEST(DnsShieldManagerTest, WhenTheSystemRefusesOrResolvedIsMissingTheProfileIsHandedOver) {
  struct Case {
    const char* name;
    bool resolved;
    bool deny;
  };
  // The two failures look different on the bus, an error reply against an absent service, but must
  // lead to the same hand-over and the same final state.
  for (Case c : {Case{"polkit refuses the change", true, true}, Case{"no resolved on the bus", false, false}}) {
    SCOPED_TRACE(c.name);
    ShieldFixture f({.resolved = c.resolved, .denyChanges = c.deny});
    f.manager().setEnabled(true);
    ASSERT_TRUE(f.waitForPublications(3)) << f.state().status;
    EXPECT_STATE(f, true, kProfileReady, true);
    EXPECT_EQ(f.flag(), true);
    ASSERT_EQ(f.launcher().opened().size(), 1u);
    const std::string url = f.launcher().opened()[0];
    // The port differs from run to run, so it is read from the address and put back in. What is
    // really compared is the scheme, the loopback host and the file name.
    EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(testing::portOf(url)) + "/tirn-dns.mobileconfig");
    // Where resolved exists but refused, the link must be untouched, or the shield would be half
    // set up beside the profile.
    if (f.resolved()) {
      EXPECT_TRUE(f.resolved()->links()[kLink].dns.empty());
    }
  }
}

TEST(DnsShieldManagerTest, WithoutResolvedRefreshReadsTheStoredFlag) {
  ShieldFixture f({.resolved = false});
  f.manager().refreshStatus();
  ASSERT_TRUE(f.waitForPublications(2));
  EXPECT_STATE(f, false, "Tap to install System DNS Profile", false);

  // Without resolved the stored flag is the one source for the state, so writing it directly
  // stands in for an earlier hand-over.
  f.defaults().set(DnsShieldManager::kProfileInstalledKey, true);
  f.manager().refreshStatus();
  ASSERT_TRUE(f.waitForPublications(2));
  EXPECT_STATE(f, true, "DNS Profile Ready (Check iOS Settings -> VPN & Device Management)", false);

  // Switching off clears the flag at once; a refresh then offers the profile.
  f.manager().setEnabled(false);
  EXPECT_EQ(f.flag(), false);
  ASSERT_TRUE(f.waitForPublications(3));
  EXPECT_STATE(f, false, kSwitchedOff, false);
  f.manager().refreshStatus();
  ASSERT_TRUE(f.waitForPublications(2));
  EXPECT_STATE(f, false, "Tap to install System DNS Profile", false);
}

TEST(DnsShieldManagerTest, AHandOverWhoseBrowserDidNotStartDoesNotClaimTheShield) {
  ShieldFixture f({.resolved = false});
  f.launcher().launches = false;
  f.manager().setEnabled(true);
  ASSERT_TRUE(f.waitForPublications(1));
  // One publication is enough to end the wait, so whatever is still queued is delivered first; a
  // late claim of success would then show in the state.
  testing::drainMainContext();
  EXPECT_STATE(f, false, kHandOverFailed, false);
  EXPECT_FALSE(f.flag());
  ASSERT_EQ(f.tasks().records().size(), 1u);
  EXPECT_EQ(f.tasks().records()[0].endCalls, 1) << "the task ends at once";
}

TEST(DnsShieldManagerTest, AnswersAfterTheManagerIsGoneChangeNothing) {
  ShieldFixture f({});
  f.manager().setEnabled(true);
  f.manager().serveMobileConfig("x", "x.mobileconfig", [](bool) { ADD_FAILURE() << "completion after release"; });
  // The release comes before the main loop has run, so the answers to both requests above are
  // still outstanding when the manager goes.
  f.release();
  testing::drainMainContext();
  // A condition that stays false simply turns the main loop for the given time, long enough for a
  // late answer to arrive and do harm.
  runUntil([] { return false; }, 300ms);
  EXPECT_EQ(f.publications(), 0);
  for (const auto& record : f.tasks().records()) {
    EXPECT_EQ(record.endCalls, 1) << "a released manager ends its hand-overs' tasks";
    EXPECT_EQ(record.lateEndCalls, 0);
  }
}

// The background task of a hand-over ends exactly once, whichever way it
// ends, and the completion runs exactly once.
TEST(DnsShieldManagerTest, TheBackgroundTaskEndsOnceOnEveryPath) {
  // The paths differ in who ends the task: the hold timer, the failed launch, the system's expiry
  // or the manager's destruction. Two of them could easily overlap, as when the timer fires after
  // an expiry, and end the task twice.
  enum class Path { kHoldRunsOut, kLaunchFails, kExpiresDuringHold, kExpiresBeforeLaunch, kManagerReleased };
  struct Case {
    const char* name;
    Path path;
    bool started;
  };
  const Case cases[] = {
      {"the hold runs out", Path::kHoldRunsOut, true},
      {"the launch fails", Path::kLaunchFails, false},
      {"expiry during the hold", Path::kExpiresDuringHold, true},
      {"expiry before the launch answers", Path::kExpiresBeforeLaunch, true},
      {"the manager is released during the hold", Path::kManagerReleased, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShieldFixture f({.resolved = false, .hold = 200ms});
    f.launcher().launches = c.path != Path::kLaunchFails;
    int completions = 0;
    bool started = false;
    f.manager().serveMobileConfig("profile", "p.mobileconfig", [&](bool s) {
      ++completions;
      started = s;
    });
    ASSERT_EQ(f.tasks().records().size(), 1u);
    const auto id = f.tasks().records()[0].id;
    EXPECT_EQ(f.tasks().records()[0].name, "TirnProfileServer");
    // The main loop has not run since the call, so the launch cannot have answered yet. Expiry
    // ends the task early but does not cancel the launch, and the completion still reports true.
    if (c.path == Path::kExpiresBeforeLaunch) {
      EXPECT_TRUE(f.tasks().expire(id));
    }
    ASSERT_TRUE(runUntil([&] { return completions > 0; }, 5s));
    EXPECT_EQ(started, c.started);
    // The completion runs when the launch answers, not when the hold ends, so the task is still
    // active here and the expiry falls within the hold.
    if (c.path == Path::kExpiresDuringHold) {
      EXPECT_TRUE(f.tasks().isActive(id));
      EXPECT_TRUE(f.tasks().expire(id));
    }
    if (c.path == Path::kManagerReleased) f.release();
    // Turning the loop for 400 ms passes the 200 ms hold, giving a timer that was left running the
    // chance to end the task again.
    runUntil([] { return false; }, 400ms);  // past the hold
    EXPECT_FALSE(f.tasks().isActive(id));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.tasks().records()[0].endCalls, 1);
    EXPECT_EQ(f.tasks().records()[0].lateEndCalls, 0);
  }
}

TEST(DnsShieldManagerTest, TheHoldLastsUntilTheHoldTimeAfterTheLaunch) {
  // The hold is ten times the 200 ms waited below, so a slow machine does not run past it before
  // the task is found still active.
  ShieldFixture f({.resolved = false, .hold = 2000ms});
  bool done = false;
  f.manager().serveMobileConfig("p", "p.mobileconfig", [&](bool) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  const auto id = f.tasks().records()[0].id;
  runUntil([] { return false; }, 200ms);
  EXPECT_TRUE(f.tasks().isActive(id)) << "still held while the browser fetches";
  EXPECT_TRUE(runUntil([&] { return !f.tasks().isActive(id); }, 5s));
}

TEST(DnsShieldManagerTest, ANewHandOverClosesTheOldServersListener) {
  ShieldFixture f({.resolved = false});
  // With the default hold of 15 seconds the first server would still be up at the second switch,
  // so its closed port can be put down to the replacement.
  f.manager().setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return f.launcher().opened().size() == 1; }));
  int first = testing::portOf(f.launcher().opened()[0]);
  // Fetching before the replacement proves that the first port did answer; otherwise the later
  // refusal would say nothing. It also gives the reply to compare with.
  auto firstReply = testing::fetchReply(first);
  ASSERT_TRUE(firstReply);
  f.manager().setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return f.launcher().opened().size() == 2; }));
  int second = testing::portOf(f.launcher().opened()[1]);
  EXPECT_FALSE(testing::fetchReply(first)) << "the replaced server's port is closed";
  auto secondReply = testing::fetchReply(second);
  ASSERT_TRUE(secondReply);
  EXPECT_EQ(*secondReply, *firstReply) << "the DNS profile is the same on every hand-over";
  EXPECT_EQ(testing::bodyOf(*secondReply), std::string(kDnsProfile));
}

TEST(DnsShieldManagerTest, TwoHundredHandOversLeaveNoDescriptorBehind) {
  // Returns the number of profiles fetched, -1 when a completion failed to arrive and -2 when a
  // body was wrong. ASSERT macros cannot be used here, since they need a function returning void.
  // The fixture lives inside the lambda, so its own descriptors are closed before the caller
  // counts.
  auto handOvers = [](int count) {
    ShieldFixture f({.resolved = false, .hold = 1ms});
    f.launcher().fetch = true;
    for (int i = 0; i < count; ++i) {
      bool done = false;
      // The body carries the round's number, so a fetch answered by another round's server would
      // be noticed and returned as -2.
      f.manager().serveMobileConfig("profile " + std::to_string(i), "p.mobileconfig", [&](bool) { done = true; });
      if (!runUntil([&] { return done; }, 5s)) return -1;
    }
    // The last hand-over has no successor to replace it, so its 1 ms hold is given time to run
    // out.
    runUntil([] { return false; }, 50ms);
    int fetched = static_cast<int>(f.launcher().fetched().size());
    for (int i = 0; i < fetched; ++i)
      if (testing::bodyOf(f.launcher().fetched()[i]) != "profile " + std::to_string(i)) return -2;
    return fetched;
  };
  // One round first, so that what GLib makes once per process is counted
  // in the baseline.
  ASSERT_EQ(handOvers(1), 1);
  testing::drainMainContext();
  // The baseline is taken after the warm-up fixture is gone and its pending work is done. A round
  // of 200 is then allowed fewer than 20 extra descriptors.
  int baseline = testing::openDescriptorCount();
  ASSERT_EQ(handOvers(200), 200);
  testing::drainMainContext();
  // GLib's and the test bus's own descriptors come and go by a few; a leak
  // per hand-over would show as two hundred more.
  EXPECT_LT(testing::openDescriptorCount(), baseline + 20);
}

TEST(DnsShieldManagerTest, OpenSettingsUsesTheGivenOpener) {
  TemporaryProfile profile;
  platform::UserDefaults defaults(profile.defaultsPath());
  // Opening the settings does not depend on DNS, so a bus address that leads nowhere will do.
  platform::ResolvedDnsSettings settings({"unix:path=/nonexistent/bus", [] { return 1; }});
  FakeBackgroundTasks tasks;
  int opened = 0;
  DnsShieldManager manager({tasks, settings, defaults, platform::defaultUriLauncher(), {}, [&] { ++opened; }});
  manager.openIOSSettings();
  EXPECT_EQ(opened, 1);
}

// The whole path for real: GIO launches the test's own browser (the
// default http handler under the test's XDG folders), which fetches the
// profile from the listener.
TEST(DnsShieldManagerRealLaunchTest, TheBrowserFetchesTheStoredDnsProfileByteForByte) {
  // The launch goes to whatever the desktop settings name, so this stops the test before a
  // different browser could be started.
  ASSERT_TRUE(testing::TestBrowser::isDefaultHandler());
  testing::TestBrowser browser;
  TemporaryProfile profile;
  platform::UserDefaults defaults(profile.defaultsPath());
  // The bus cannot be reached, which sends setEnabled down the profile route without a fake
  // service.
  platform::ResolvedDnsSettings settings({"unix:path=/nonexistent/tirn-bus", [] { return 1; }});
  FakeBackgroundTasks tasks;
  DnsShieldManager::Options options;
  options.handOverHold = 300ms;
  DnsShieldManager manager({tasks, settings, defaults, platform::defaultUriLauncher(), {}, [] {}}, options);

  manager.setEnabled(true);
  auto fetches = browser.waitForFetches(1);
  ASSERT_EQ(fetches.size(), 1u);
  // The browser's fetch and the launch's answer travel separately, so having the fetch does not
  // mean that the manager has published its result. The guide flag is awaited for that.
  ASSERT_TRUE(runUntil([&] { return manager.showProfileGuide.get(); }));
  EXPECT_EQ(manager.statusMessage.get(), kProfileReady);
  EXPECT_TRUE(manager.isEnabled.get());
  // The prefix has 17 characters and the file name with its slash 22; the port between them varies
  // and is left unchecked.
  EXPECT_EQ(fetches[0].url.substr(0, 17), "http://127.0.0.1:");
  EXPECT_EQ(fetches[0].url.substr(fetches[0].url.size() - 22), "/tirn-dns.mobileconfig");
  EXPECT_TRUE(fetches[0].body == std::string(kDnsProfile)) << fetches[0].body;
  EXPECT_TRUE(testing::xmllintAccepts(fetches[0].body));
  // Python's plist reader serves as an independent parser: it prints the fields on one line, and
  // the expected line is built from the resolver settings. If the stored profile and those
  // settings drifted apart, this would fail.
  auto parsed = testing::runPython(R"(
import plistlib, sys
p = plistlib.load(open(sys.argv[1], "rb"))
d = p["PayloadContent"][0]["DNSSettings"]
print(d["DNSProtocol"], " ".join(d["ServerAddresses"]), d["ServerURL"], p["PayloadUUID"], p["PayloadRemovalDisallowed"])
)",
                                   fetches[0].body);
  ASSERT_TRUE(parsed);
  DnsResolverSettings resolver;
  std::string addresses;
  // The blank goes before each address but the first, matching Python's join.
  for (const auto& a : resolver.addresses) addresses += (addresses.empty() ? "" : " ") + a;
  EXPECT_EQ(*parsed, "HTTPS " + addresses + " " + resolver.dohURL + " 8C4B6C9E-2E37-4F31-98E2-2C9E1B551000 False\n")
      << "the stored profile names the configured resolver";
  EXPECT_TRUE(runUntil([&] { return tasks.activeCount() == 0; }, 5s));
  EXPECT_EQ(tasks.records()[0].endCalls, 1);
}

TEST(DnsShieldManagerRealLaunchTest, AFailedLaunchIsReportedAsOne) {
  // The optional keeps "no answer yet" apart from "answered false", so the wait ends on a failed
  // launch too.
  std::optional<bool> launched;
  platform::openUriInDefaultHandler("tirn-no-handler-test://x", [&](bool ok, const std::string&) { launched = ok; });
  ASSERT_TRUE(runUntil([&] { return launched.has_value(); }));
  EXPECT_FALSE(*launched);
}

}  // namespace
}  // namespace tirn::services
