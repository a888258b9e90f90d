// The DNS shield as the home screen and its sheets see it: the card's state
// and switch, and the profile hand-over with its guide.
#pragma once

#include "app/home/home_services.h"
#include "app/screens/screen_services.h"
#include "app/services/dns_shield_manager.h"

namespace tirn::home {

class DnsShieldOf final : public DnsShieldService {
 public:
  // `shield` must outlive this.
  explicit DnsShieldOf(services::DnsShieldManager& shield) : shield_(shield) {}
  bool isEnabled() const override { return shield_.isEnabled.get(); }
  const std::string& statusMessage() const override { return shield_.statusMessage.get(); }
  void setEnabled(bool enabled) override { shield_.setEnabled(enabled); }
  void refreshStatus() override { shield_.refreshStatus(); }
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  services::DnsShieldManager& shield_;
};

class ProfileHandOverOf final : public screens::ProfileHandOver {
 public:
  explicit ProfileHandOverOf(services::DnsShieldManager& shield) : shield_(shield) {}
  void installWebClipProfile(const runtime::TirnPlatform& platform, std::function<void(bool)> started) override {
    shield_.installWebClipProfile(platform, std::move(started));
  }
  void openIOSSettings() override { shield_.openIOSSettings(); }
  platform::Published<bool>& showProfileGuide() override { return shield_.showProfileGuide; }

 private:
  services::DnsShieldManager& shield_;
};

}  // namespace tirn::home
