// The screens' service interfaces over the real services: the
// administration configuration (TavixSecurityManager), the update check
// (AppUpdateManager) and the DNS shield's profile hand-over
// (DnsShieldManager). Each borrows its service, which must outlive it.
// Main thread only.
#pragma once

#include "app/screens/screen_services.h"
#include "app/services/app_update_manager.h"
#include "app/services/dns_shield_manager.h"
#include "app/services/tavix_security_manager.h"

namespace tirn::home {

class SecurityManagerRecords final : public screens::ConfigurationService {
 public:
  explicit SecurityManagerRecords(services::TavixSecurityManager& security) : security_(security) {}
  screens::ServerRecords records() const override;
  platform::Subscription observe(std::function<void()> changed) override;
  void fetchSignedAdminConfig() override { security_.fetchSignedAdminConfig(); }
  void markNoticesSeen(std::int64_t createdAt) override { security_.markNoticesSeen(createdAt); }
  std::int64_t lastSeenNoticeAt() const override { return security_.lastSeenNoticeAt.get(); }

 private:
  services::TavixSecurityManager& security_;
};

class UpdateManagerBuild final : public screens::UpdateService {
 public:
  explicit UpdateManagerBuild(services::AppUpdateManager& updates) : updates_(updates) {}
  std::int64_t currentBuildNumber() const override { return updates_.currentBuildNumber(); }
  std::string serverURL() const override { return updates_.serverURL.get(); }

 private:
  services::AppUpdateManager& updates_;
};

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

// The records the screens show of one configuration.
screens::ServerRecords serverRecordsOf(const services::SignedConfigData& config);

}  // namespace tirn::home
