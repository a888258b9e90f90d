/*
 * Copies the signed administration configuration into the home screen's own records, and turns
 * several service properties into one "something changed" signal. The configuration adapter folds
 * its two observers into a counter that they raise; the update adapter chains four subscriptions
 * into one. The callbacks carry no data, so an observer reads the getters again when told.
 */
#include "app/home/service_adapters.h"

#include <memory>

namespace tirn::home {

HomeConfig homeConfigOf(const services::SignedConfigData& config) {
  HomeConfig home;
  for (const auto& p : config.posters) {
    // The braces fill the record by position, so two neighbouring fields of one type can be
    // swapped without a compile error. Entries keep the order of the configuration; `sortOrder` is
    // carried along but not applied here.
    home.posters.push_back({p.id, p.title, p.subtitle, p.imageUrl, p.showButton, p.buttonText, p.buttonSize,
                            p.buttonPlace, p.buttonLink, p.sortOrder});
  }
  for (const auto& s : config.adminShortcuts) {
    home.adminShortcuts.push_back({s.id, s.name, s.subtitle, s.url, s.iconUrl, s.category, s.accentHex, s.sortOrder});
  }
  home.deletedBuiltins = config.deletedBuiltins;
  for (const auto& n : config.notices) {
    home.notices.push_back({n.id, n.title, n.message, n.linkUrl, n.linkLabel, n.createdAt});
  }
  home.activeServerUrl = config.activeServerUrl;
  return home;
}

namespace {
// One subscription that stops both of two.
Subscription both(Subscription a, Subscription b) {
  // Shared pointers keep the lambda copyable, and its copies all cancel the same two
  // subscriptions.
  auto first = std::make_shared<Subscription>(std::move(a));
  auto second = std::make_shared<Subscription>(std::move(b));
  return Subscription([first, second] {
    first->cancel();
    second->cancel();
  });
}
}  // namespace

SecurityManagerConfiguration::SecurityManagerConfiguration(services::TavixSecurityManager& security)
    : security_(security), config_(homeConfigOf(security.signedConfig.get())) {
  // The home screen's copy is made once per publication, before observers
  // are told.
  configSubscription_ = security_.signedConfig.observe([this](const services::SignedConfigData& config) {
    config_ = homeConfigOf(config);
    revision_.set(revision_.get() + 1);
  });
  // The time itself is dropped, since readers get it from lastSeenNoticeAt(). The observer
  // captures `this`, so the object must stay at its address while subscribed.
  seenSubscription_ = security_.lastSeenNoticeAt.observe([this](std::int64_t) { revision_.set(revision_.get() + 1); });
}

void SecurityManagerConfiguration::fetchSignedAdminConfig(std::function<void()> done) {
  security_.fetchSignedAdminConfig(std::move(done));
}

Subscription SecurityManagerConfiguration::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](int) { changed(); });
}

Subscription UpdateManagerUpdates::observe(std::function<void()> changed) {
  // The four observers share one callable, so state kept inside it is common to them rather than
  // copied. Calls are not merged: each property reports on its own.
  auto shared = std::make_shared<std::function<void()>>(std::move(changed));
  Subscription a = both(updates_.serverURL.observe([shared](const std::string&) { (*shared)(); }),
                        updates_.statusText.observe([shared](const std::string&) { (*shared)(); }));
  Subscription b = both(updates_.isChecking.observe([shared](bool) { (*shared)(); }),
                        updates_.latestInstallPageURL.observe([shared](const auto&) { (*shared)(); }));
  // Cancelling the result cancels `a` and then `b`, and through them all four subscriptions.
  return both(std::move(a), std::move(b));
}

}  // namespace tirn::home
