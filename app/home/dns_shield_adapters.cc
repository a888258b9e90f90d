#include "app/home/dns_shield_adapters.h"

#include <memory>

namespace tirn::home {

Subscription DnsShieldOf::observe(std::function<void()> changed) {
  // One subscription that stops both observers.
  auto shared = std::make_shared<std::function<void()>>(std::move(changed));
  auto enabled = std::make_shared<Subscription>(shield_.isEnabled.observe([shared](bool) { (*shared)(); }));
  auto status = std::make_shared<Subscription>(shield_.statusMessage.observe([shared](const std::string&) { (*shared)(); }));
  return Subscription([enabled, status] {
    enabled->cancel();
    status->cancel();
  });
}

}  // namespace tirn::home
