// The home screen's views of the configuration service and the update
// check: thin adapters over TavixSecurityManager and AppUpdateManager, made
// with the home screen (the sheets' own are in sheet_service_adapters.h).
#pragma once

#include "app/home/home_services.h"
#include "app/services/app_update_manager.h"
#include "app/services/tavix_security_manager.h"

namespace tirn::home {

class SecurityManagerConfiguration final : public ConfigurationService {
 public:
  // `security` must outlive this.
  explicit SecurityManagerConfiguration(services::TavixSecurityManager& security);

  const services::SignedConfigData& config() const override { return security_.signedConfig.get(); }
  std::int64_t lastSeenNoticeAt() const override { return security_.lastSeenNoticeAt.get(); }
  void markNoticesSeen(std::int64_t createdAt) override { security_.markNoticesSeen(createdAt); }
  void fetchSignedAdminConfig(std::function<void()> done) override;
  // Told after every publication of the configuration or the seen mark.
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  services::TavixSecurityManager& security_;
  platform::Published<int> revision_{0};
  Subscription configSubscription_;
  Subscription seenSubscription_;
};

class UpdateManagerUpdates final : public UpdateService {
 public:
  // `updates` must outlive this.
  explicit UpdateManagerUpdates(services::AppUpdateManager& updates) : updates_(updates) {}

  const std::string& serverURL() const override { return updates_.serverURL.get(); }
  const std::string& statusText() const override { return updates_.statusText.get(); }
  bool isChecking() const override { return updates_.isChecking.get(); }
  std::optional<std::string> latestInstallPageURL() const override { return updates_.latestInstallPageURL.get(); }
  void checkUpdate() override { updates_.checkUpdate(); }
  void updateServerURL(const std::string& address) override { updates_.updateServerURL(address); }
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  services::AppUpdateManager& updates_;
};

}  // namespace tirn::home
