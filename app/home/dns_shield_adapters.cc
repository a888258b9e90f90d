/*
 * Joins the shield manager's three published values into one subscription for observers.
 */
#include "app/home/dns_shield_adapters.h"

#include <memory>

namespace tirn::home {

platform::Subscription DnsShieldAdapters::observe(std::function<void()> changed) {
  // Shared pointers let the cancel function below be copied while still referring to the same
  // three subscriptions, which live as long as it does.
  auto enabled = std::make_shared<platform::Subscription>(manager_.isEnabled.observe([changed](const bool&) { changed(); }));
  auto status =
      std::make_shared<platform::Subscription>(manager_.statusMessage.observe([changed](const std::string&) { changed(); }));
  auto guide =
      std::make_shared<platform::Subscription>(manager_.showProfileGuide.observe([changed](const bool&) { changed(); }));
  return platform::Subscription([enabled, status, guide] {
    enabled->cancel();
    status->cancel();
    guide->cancel();
  });
}

}  // namespace tirn::home
