// The real services behind the screens' service interfaces, one thin
// adapter each: the administration configuration (TavixSecurityManager),
// the update check (AppUpdateManager), the DNS shield (DnsShieldManager)
// and the signed-in accounts (AccountSessionManager). Each borrows its
// service, which must outlive it; the composition root makes them and hands
// them to the home screen, which hands them on to its sheets. Main thread
// only.
#pragma once

#include <string>

#include "app/runtime/account_session_manager.h"
#include "app/screens/screen_services.h"
#include "app/services/app_update_manager.h"
#include "app/services/dns_shield_manager.h"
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

class DnsShieldAdapter final : public DnsShieldService {
 public:
  explicit DnsShieldAdapter(services::DnsShieldManager& manager) : manager_(manager) {}

  bool isEnabled() const override { return manager_.isEnabled.get(); }
  const std::string& statusMessage() const override { return manager_.statusMessage.get(); }
  void setEnabled(bool enabled) override { manager_.setEnabled(enabled); }
  void refreshStatus() override { manager_.refreshStatus(); }
  void installWebClipProfile(const runtime::TirnPlatform& platform, std::function<void(bool started)> started) override {
    manager_.installWebClipProfile(platform, std::move(started));
  }
  void openIOSSettings() override { manager_.openIOSSettings(); }
  platform::Published<bool>& showProfileGuide() override { return manager_.showProfileGuide; }
  // Told after every change of the shield, its status or its guide.
  [[nodiscard]] platform::Subscription observe(std::function<void()> changed) override;

 private:
  services::DnsShieldManager& manager_;
};

// The two values the account session manager publishes, and a refresh
// without a web view (the home screen's own refreshes; the blocking web
// views refresh the manager themselves after their loads). Observers hear
// of a real change only: the manager publishes its flag after every
// refresh, changed or not, and the home screen need not redraw after every
// page load.
class AccountSessionAccounts final : public AccountService {
 public:
  explicit AccountSessionAccounts(runtime::AccountSessionManager& manager);
  AccountSessionAccounts(const AccountSessionAccounts&) = delete;
  AccountSessionAccounts& operator=(const AccountSessionAccounts&) = delete;

  bool isGoogleSignedIn() const override { return manager_.isGoogleSignedIn.get(); }
  const std::string& googleEmail() const override { return manager_.googleEmail.get(); }
  void refreshSessionState() override { manager_.refreshSessionState(); }
  [[nodiscard]] platform::Subscription observe(std::function<void()> changed) override;

 private:
  void published();

  runtime::AccountSessionManager& manager_;
  bool signedIn_;
  std::string email_;
  platform::Published<int> revision_{0};
  platform::Subscription signedInChanges_;
  platform::Subscription emailChanges_;
};

}  // namespace tirn::screens
