// The screens' service interfaces over the real services: the
// administration configuration (TavixSecurityManager) and the update check
// (AppUpdateManager); the DNS shield's hand-over is DnsShieldAdapters
// (app/dns_shield_adapters.h). Each borrows its service, which must
// outlive it. Main thread only.
#pragma once

#include "app/screens/screen_services.h"
#include "app/services/app_update_manager.h"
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

// The records the screens show of one configuration.
screens::ServerRecords serverRecordsOf(const services::SignedConfigData& config);

}  // namespace tirn::home
