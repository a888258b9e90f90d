// The real services behind the screens' service interfaces, one thin
// adapter each: the administration configuration (TavixSecurityManager)
// and the update check (AppUpdateManager). Each borrows its service, which
// must outlive it; the composition root makes them and hands them to the
// home screen. Main thread only.
#pragma once

#include "app/screens/screen_services.h"
#include "app/services/app_update_manager.h"
#include "app/services/tavix_security_manager.h"

namespace tirn::screens {

class SecurityManagerConfiguration final : public ConfigurationService {
 public:
  explicit SecurityManagerConfiguration(services::TavixSecurityManager& security);

  const services::SignedConfigData& config() const override { return security_.signedConfig.get(); }
  std::int64_t lastSeenNoticeAt() const override { return security_.lastSeenNoticeAt.get(); }
  void markNoticesSeen(std::int64_t createdAt) override { security_.markNoticesSeen(createdAt); }
  void fetchSignedAdminConfig(std::function<void()> done) override;
  // Told after every publication of the configuration or the seen mark.
  [[nodiscard]] platform::Subscription observe(std::function<void()> changed) override;

 private:
  services::TavixSecurityManager& security_;
  platform::Published<int> revision_{0};
  platform::Subscription configSubscription_;
  platform::Subscription seenSubscription_;
};

class UpdateManagerUpdates final : public UpdateService {
 public:
  explicit UpdateManagerUpdates(services::AppUpdateManager& updates) : updates_(updates) {}

  std::int64_t currentBuildNumber() const override { return updates_.currentBuildNumber(); }
  const std::string& serverURL() const override { return updates_.serverURL.get(); }
  const std::string& statusText() const override { return updates_.statusText.get(); }
  bool isChecking() const override { return updates_.isChecking.get(); }
  std::optional<std::string> latestInstallPageURL() const override { return updates_.latestInstallPageURL.get(); }
  void checkUpdate() override { updates_.checkUpdate(); }
  void updateServerURL(const std::string& address) override { updates_.updateServerURL(address); }
  [[nodiscard]] platform::Subscription observe(std::function<void()> changed) override;

 private:
  services::AppUpdateManager& updates_;
};

}  // namespace tirn::screens
