// The screens' service interfaces over the real services: the DNS shield's
// profile hand-over (DnsShieldManager). Each borrows its service, which
// must outlive it. Main thread only.
#pragma once

#include "app/screens/screen_services.h"
#include "app/services/dns_shield_manager.h"

namespace tirn::home {

class DnsShieldHandOver final : public screens::ProfileHandOver {
 public:
  explicit DnsShieldHandOver(services::DnsShieldManager& shield) : shield_(shield) {}
  void installWebClipProfile(const runtime::TirnPlatform& platform, std::function<void(bool)> started) override {
    shield_.installWebClipProfile(platform, std::move(started));
  }
  void openIOSSettings() override { shield_.openIOSSettings(); }
  platform::Published<bool>& showProfileGuide() override { return shield_.showProfileGuide; }

 private:
  services::DnsShieldManager& shield_;
};

}  // namespace tirn::home
