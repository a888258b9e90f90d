// The services the home screen, its sheets and the server screens act on,
// as small interfaces, one per service: the composition root hands in the
// adapters over the real services (service_adapters.h), tests hand in
// fakes. Every call is made on the main thread; `observe` callbacks run
// after the service's state has changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/runtime/tirn_platform.h"
#include "app/screens/server_records.h"
#include "app/services/signed_config.h"
#include "platform/published.h"

namespace tirn::screens {

// The signed administration configuration and the notices the user saw.
class ConfigurationService {
 public:
  virtual ~ConfigurationService() = default;
  // The configuration published now (cached or fetched).
  virtual const services::SignedConfigData& config() const = 0;
  virtual std::int64_t lastSeenNoticeAt() const = 0;
  // Raises the stored value to `createdAt` when that is larger.
  virtual void markNoticesSeen(std::int64_t createdAt) = 0;
  // One fetch pass over the servers; failures are absorbed. `done` (may be
  // empty) runs on the main loop when it has ended, whatever its outcome.
  virtual void fetchSignedAdminConfig(std::function<void()> done) = 0;
  // Called after every publication of a configuration or the seen mark.
  [[nodiscard]] virtual platform::Subscription observe(std::function<void()> changed) = 0;
};

// The update check and the running build.
class UpdateService {
 public:
  virtual ~UpdateService() = default;
  virtual std::int64_t currentBuildNumber() const = 0;
  // Base address of the update server, without a trailing slash.
  virtual const std::string& serverURL() const = 0;
  virtual const std::string& statusText() const = 0;
  virtual bool isChecking() const = 0;
  virtual std::optional<std::string> latestInstallPageURL() const = 0;
  virtual void checkUpdate() = 0;
  virtual void updateServerURL(const std::string& address) = 0;
  [[nodiscard]] virtual platform::Subscription observe(std::function<void()> changed) = 0;
};

// The encrypted-DNS shield and its profile hand-over.
class DnsShieldService {
 public:
  virtual ~DnsShieldService() = default;
  virtual bool isEnabled() const = 0;
  virtual const std::string& statusMessage() const = 0;
  // Asks for the shield on or off; `isEnabled` follows when the work ends.
  virtual void setEnabled(bool enabled) = 0;
  // Loads the system DNS preferences and refreshes the state from them.
  virtual void refreshStatus() = 0;
  // Builds the platform's home-screen web-clip profile and hands it to the
  // system browser; `started` is called once, on the main thread, with
  // whether the browser was asked to open it.
  virtual void installWebClipProfile(const runtime::TirnPlatform& platform,
                                     std::function<void(bool started)> started) = 0;
  // Opens the system's settings.
  virtual void openIOSSettings() = 0;
  // True while the DNS profile's install guide should be shown; the alert
  // sets it back to false when it closes.
  virtual platform::Published<bool>& showProfileGuide() = 0;
  [[nodiscard]] virtual platform::Subscription observe(std::function<void()> changed) = 0;
};

// Signed-in accounts, read from the web views' shared cookie store.
class AccountService {
 public:
  virtual ~AccountService() = default;
  virtual bool isGoogleSignedIn() const = 0;
  virtual const std::string& googleEmail() const = 0;
  virtual void refreshSessionState() = 0;
  [[nodiscard]] virtual platform::Subscription observe(std::function<void()> changed) = 0;
};

// Where the display name is kept (the home screen's settings).
class ProfileNameStore {
 public:
  virtual ~ProfileNameStore() = default;
  virtual std::string profileName() const = 0;
  virtual void setProfileName(const std::string& name) = 0;
};

// Hands an address to the system (the default browser for web addresses).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void open(const std::string& address) = 0;
};

}  // namespace tirn::screens
