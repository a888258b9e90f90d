// Recording fakes of the services the home screen, its sheets and the
// server screens talk to, one per service interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/screen_services.h"
#include "platform/published.h"

namespace tirn::testing {

// Observers of a fake, told by changed().
class FakeObservable {
 public:
  // The revision number means nothing to an observer, so it is dropped and the plain callback is
  // called. The returned subscription belongs to the caller.
  platform::Subscription observeChanges(std::function<void()> changed) {
    return revision_.observe([changed = std::move(changed)](int) { changed(); });
  }
  // Counting up gives a new value on each call, so observers are told even if a Published were to
  // skip a value equal to the last.
  void changed() { revision_.set(revision_.get() + 1); }

 private:
  platform::Published<int> revision_{0};
};

// Tests set the public fields directly, which tells nobody. Observers hear of a change through the
// methods that call changed(), or when the test calls it itself.
class FakeConfiguration final : public screens::ConfigurationService, public FakeObservable {
 public:
  services::SignedConfigData value;
  std::int64_t lastSeen = 0;
  int fetches = 0;
  // The callbacks of fetches not yet ended, oldest first. A fetch stays open until the test calls
  // finishFetch, so the state in between can be examined.
  std::vector<std::function<void()>> pendingFetches;

  const services::SignedConfigData& config() const override { return value; }
  std::int64_t lastSeenNoticeAt() const override { return lastSeen; }
  void markNoticesSeen(std::int64_t createdAt) override {
    // Every call is recorded, but the time seen only moves forward: with lastSeen at 200, marking
    // 100 adds 100 to `marked` and leaves 200. Observers are told either way.
    marked.push_back(createdAt);
    if (createdAt > lastSeen) lastSeen = createdAt;
    changed();
  }
  void fetchSignedAdminConfig(std::function<void()> done) override {
    ++fetches;
    pendingFetches.push_back(std::move(done));
  }
  // Ends the oldest fetch with `config` published.
  void finishFetch(services::SignedConfigData config) {
    // The new value is in place before observers and then the caller of the fetch are told, so
    // both read the new configuration. A fetch must be pending, since front() on an empty vector
    // is undefined.
    value = std::move(config);
    changed();
    auto done = pendingFetches.front();
    // The entry is removed before its callback runs, because the callback may start another fetch
    // and so change this vector.
    pendingFetches.erase(pendingFetches.begin());
    if (done) done();
  }
  // Publishes a configuration with the records the screens show.
  void publish(const screens::ServerRecords& records) {
    // Replaces these three records and keeps the rest of the configuration. Pending fetches stay
    // pending, as when a configuration arrives on its own.
    value.notices = records.notices;
    value.maintenance = records.maintenance;
    value.appUpdate = records.appUpdate;
    changed();
  }
  platform::Subscription observe(std::function<void()> changed) override { return observeChanges(std::move(changed)); }
  std::vector<std::int64_t> marked;
};

// Holds whatever the test puts in its fields. After changing one of them, call changed() to make
// the screen read it again.
class FakeUpdates final : public screens::UpdateService, public FakeObservable {
 public:
  std::int64_t build = 7;
  std::string server = "https://updates.example";
  std::string status = "Share link for other iPhones & Android";
  bool checking = false;
  std::optional<std::string> installPage;
  int checks = 0;
  std::vector<std::string> adopted;

  std::int64_t currentBuildNumber() const override { return build; }
  const std::string& serverURL() const override { return server; }
  const std::string& statusText() const override { return status; }
  bool isChecking() const override { return checking; }
  std::optional<std::string> latestInstallPageURL() const override { return installPage; }
  // Only counts. Neither `checking` nor the status changes by itself, so a test plays the course
  // of a check step by step.
  void checkUpdate() override { ++checks; }
  // Takes over any address as given, without checking it, and notifies at once. `adopted` keeps
  // the whole series, `server` the latest.
  void updateServerURL(const std::string& address) override {
    adopted.push_back(address);
    server = address;
    changed();
  }
  platform::Subscription observe(std::function<void()> changed) override { return observeChanges(std::move(changed)); }
};

// By default a request is only recorded and `enabled` keeps its old value, which lets a test look
// at a screen between the tap and the answer. The test then answers with publish(), and may answer
// differently from what was asked.
class FakeDnsShield final : public screens::DnsShieldService, public FakeObservable {
 public:
  bool enabled = false;
  std::string message = "Shield is off";
  std::vector<bool> requests;
  int refreshes = 0;

  // Set: every request is answered before setEnabled returns, as a shield
  // whose system settings answer at once.
  bool answerAtOnce = false;

  bool isEnabled() const override { return enabled; }
  const std::string& statusMessage() const override { return message; }
  void setEnabled(bool on) override {
    requests.push_back(on);
    // Observers run inside setEnabled here, so a screen hears of the change before its own call
    // has returned.
    if (answerAtOnce) publish(on);
  }
  // The shield's answer: the state and the status line that goes with it.
  void publish(bool on) {
    // State and message are both set before the notification, so no observer sees the new state
    // with the old text.
    enabled = on;
    message = on ? "Shield is on" : "Shield is off";
    changed();
  }
  void refreshStatus() override { ++refreshes; }

  // The hand-over: the entries asked for, their pending answers.
  std::vector<std::string> installed;
  // Entry i answers the hand-over of installed[i]. The test calls it with true for a started
  // installer or false for a failed one; until then the hand-over stays open.
  std::vector<std::function<void(bool)>> pending;
  int settingsOpened = 0;
  platform::Published<bool> guide{false};
  void installWebClipProfile(const runtime::TirnPlatform& platform, std::function<void(bool)> started) override {
    installed.push_back(platform.id);
    pending.push_back(std::move(started));
  }
  void openIOSSettings() override { ++settingsOpened; }
  // Published apart from the revision counter: setting the guide reaches those who observe it
  // directly, not those subscribed through observe().
  platform::Published<bool>& showProfileGuide() override { return guide; }
  platform::Subscription observe(std::function<void()> changed) override { return observeChanges(std::move(changed)); }
};

// `signedIn` and `email` are independent, so a test can also set up a session without an address.
// A refresh is counted and changes neither.
class FakeAccounts final : public screens::AccountService, public FakeObservable {
 public:
  bool signedIn = false;
  std::string email;
  int refreshes = 0;

  bool isGoogleSignedIn() const override { return signedIn; }
  const std::string& googleEmail() const override { return email; }
  void refreshSessionState() override { ++refreshes; }
  platform::Subscription observe(std::function<void()> changed) override { return observeChanges(std::move(changed)); }
};

// Keeps the addresses in the order they were opened and starts nothing.
class FakeOpener final : public screens::UrlOpener {
 public:
  std::vector<std::string> opened;
  void open(const std::string& address) override { opened.push_back(address); }
};

}  // namespace tirn::testing
