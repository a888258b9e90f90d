// The home model's collaborators over the runtime's real pieces: the web
// view pool, the system's URL handler, the display's clipboard. And, until
// the configuration, update, DNS and account services are wired in, their
// resting state (the default configuration, no check run, no shield, nobody
// signed in) behind the same interfaces.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/home/app_build_info.h"
#include "app/home/home_services.h"
#include "app/runtime/web_view_pool.h"

namespace tirn::home {

class WebViewPoolAdapter final : public PlatformPool {
 public:
  explicit WebViewPoolAdapter(runtime::WebViewPool& pool) : pool_(pool) {}
  std::optional<PooledPage> pooledPage(const std::string& id) override;
  void remove(const std::string& id) override { pool_.remove(id); }
  void setPipAppearance(bool on, const std::string& id) override { pool_.setPipAppearance(on, id); }
  void suspendInactiveTabs(const std::optional<std::string>& except) override { pool_.suspendInactiveTabs(except); }
  void resumeBackgroundMediaIfPlaying(bool allowBgTransition) override {
    pool_.resumeBackgroundMediaIfPlaying(allowBgTransition);
  }

 private:
  runtime::WebViewPool& pool_;
};

// Opens addresses with the desktop's default handler.
class DesktopUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& address) override;
};

class DisplayClipboard final : public Clipboard {
 public:
  void setText(const std::string& text) override;
};

// Resting services (see the file comment).
class DefaultConfiguration final : public ConfigurationService {
 public:
  DefaultConfiguration();
  const services::SignedConfigData& config() const override { return config_; }
  std::int64_t lastSeenNoticeAt() const override { return lastSeen_; }
  void markNoticesSeen(std::int64_t createdAt) override;
  void fetchSignedAdminConfig(std::function<void()> done) override;
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  services::SignedConfigData config_;
  std::int64_t lastSeen_ = 0;
  platform::Published<int> revision_{0};
};

class IdleUpdates final : public UpdateService {
 public:
  std::int64_t currentBuildNumber() const override { return home::currentBuildNumber(); }
  const std::string& serverURL() const override { return server_; }
  const std::string& statusText() const override { return status_; }
  bool isChecking() const override { return false; }
  std::optional<std::string> latestInstallPageURL() const override { return std::nullopt; }
  void checkUpdate() override {}
  void updateServerURL(const std::string& address) override;
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  std::string server_;
  std::string status_ = "Share link for other iPhones & Android";
  platform::Published<int> revision_{0};
};

// No shield and no profile server: a hand-over never starts.
class UnavailableDnsShield final : public DnsShieldService {
 public:
  bool isEnabled() const override { return false; }
  const std::string& statusMessage() const override { return message_; }
  void setEnabled(bool) override {}
  void refreshStatus() override {}
  void installWebClipProfile(const runtime::TirnPlatform&, std::function<void(bool started)> started) override {
    if (started) started(false);
  }
  void openIOSSettings() override {}
  platform::Published<bool>& showProfileGuide() override { return guide_; }
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  std::string message_;
  platform::Published<bool> guide_{false};
  platform::Published<int> revision_{0};
};

class SignedOutAccounts final : public AccountService {
 public:
  bool isGoogleSignedIn() const override { return false; }
  const std::string& googleEmail() const override { return email_; }
  void refreshSessionState() override {}
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  std::string email_;
  platform::Published<int> revision_{0};
};

}  // namespace tirn::home
