/*
 * Turns several published values of each underlying service into one "something changed" callback
 * for the screens. The configuration and account adapters fold their sources into a counter,
 * revision_, and observers watch only that; the update and DNS shield adapters keep no state and
 * subscribe the caller straight to each source, joined by both(). The callback carries no value,
 * so an observer reads the getters afterwards.
 */
#include "app/screens/service_adapters.h"

#include <memory>

namespace tirn::screens {

using platform::Subscription;

namespace {
// One subscription that stops both of two.
Subscription both(Subscription a, Subscription b) {
  // Shared pointers let copies of the cancel function refer to the same two subscriptions. Joined
  // results can be joined again, so cancelling the outermost stops every source.
  auto first = std::make_shared<Subscription>(std::move(a));
  auto second = std::make_shared<Subscription>(std::move(b));
  return Subscription([first, second] {
    first->cancel();
    second->cancel();
  });
}
}  // namespace

SecurityManagerConfiguration::SecurityManagerConfiguration(services::TavixSecurityManager& security)
    : security_(security) {
  configSubscription_ =
      security_.signedConfig.observe([this](const services::SignedConfigData&) { revision_.set(revision_.get() + 1); });
  seenSubscription_ = security_.lastSeenNoticeAt.observe([this](std::int64_t) { revision_.set(revision_.get() + 1); });
}

void SecurityManagerConfiguration::fetchSignedAdminConfig(std::function<void()> done) {
  security_.fetchSignedAdminConfig(std::move(done));
}

Subscription SecurityManagerConfiguration::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](int) { changed(); });
}

Subscription UpdateManagerUpdates::observe(std::function<void()> changed) {
  auto shared = std::make_shared<std::function<void()>>(std::move(changed));
  // Four sources feed one callback, so a change of both the status text and the checking flag
  // calls it twice.
  Subscription a = both(updates_.serverURL.observe([shared](const std::string&) { (*shared)(); }),
                        updates_.statusText.observe([shared](const std::string&) { (*shared)(); }));
  Subscription b = both(updates_.isChecking.observe([shared](bool) { (*shared)(); }),
                        updates_.latestInstallPageURL.observe([shared](const auto&) { (*shared)(); }));
  return both(std::move(a), std::move(b));
}

Subscription DnsShieldAdapter::observe(std::function<void()> changed) {
  return both(manager_.isEnabled.observe([changed](const bool&) { changed(); }),
              both(manager_.statusMessage.observe([changed](const std::string&) { changed(); }),
                   manager_.showProfileGuide.observe([changed](const bool&) { changed(); })));
}

// Starting from the current values means that a first publication repeating them is not reported.
AccountSessionAccounts::AccountSessionAccounts(runtime::AccountSessionManager& manager)
    : manager_(manager), signedIn_(manager.isGoogleSignedIn.get()), email_(manager.googleEmail.get()) {
  signedInChanges_ = manager_.isGoogleSignedIn.observe([this](const bool&) { published(); });
  emailChanges_ = manager_.googleEmail.observe([this](const std::string&) { published(); });
}

Subscription AccountSessionAccounts::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](int) { changed(); });
}

void AccountSessionAccounts::published() {
  bool signedIn = manager_.isGoogleSignedIn.get();
  const std::string& email = manager_.googleEmail.get();
  if (signedIn == signedIn_ && email == email_) return;
  // Stored before the counter moves, so if an observer refreshes the session from its callback,
  // the comparison above already uses the new values.
  signedIn_ = signedIn;
  email_ = email;
  revision_.set(revision_.get() + 1);
}

}  // namespace tirn::screens
