// The DNS shield as the home screen (its DNS card and refresh) and the
// sheets (web clips, the profile guide, the settings button) see it: one
// thin adapter over the DnsShieldManager, made by the composition root.
#pragma once

#include <functional>
#include <string>

#include "app/home/home_services.h"
#include "app/screens/screen_services.h"
#include "app/services/dns_shield_manager.h"

namespace tirn::home {

class DnsShieldAdapters final : public DnsShieldService, public screens::ProfileHandOver {
 public:
  // REQUIRES: `manager` outlives this.
  explicit DnsShieldAdapters(services::DnsShieldManager& manager) : manager_(manager) {}

  bool isEnabled() const override { return manager_.isEnabled.get(); }
  const std::string& statusMessage() const override { return manager_.statusMessage.get(); }
  void setEnabled(bool enabled) override { manager_.setEnabled(enabled); }
  void refreshStatus() override { manager_.refreshStatus(); }
  // Told after every change of the shield, its status or its guide.
  [[nodiscard]] platform::Subscription observe(std::function<void()> changed) override;

  void installWebClipProfile(const runtime::TirnPlatform& platform, std::function<void(bool started)> started) override {
    manager_.installWebClipProfile(platform, std::move(started));
  }
  void openIOSSettings() override { manager_.openIOSSettings(); }
  platform::Published<bool>& showProfileGuide() override { return manager_.showProfileGuide; }

 private:
  services::DnsShieldManager& manager_;
};

}  // namespace tirn::home
