// The services the sheets and server screens act on, as small interfaces:
// the composition root hands the real services in (through adapters over
// the configuration service, the update check, the DNS shield and the
// account manager), and tests hand fakes. All calls on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/runtime/tirn_platform.h"
#include "app/screens/server_records.h"
#include "platform/published.h"

namespace tirn::screens {

// The administration configuration, as the screens use it.
class ConfigurationService {
 public:
  virtual ~ConfigurationService() = default;
  // The records of the configuration published now (cached or fetched).
  virtual ServerRecords records() const = 0;
  // Called after every publication of a configuration.
  [[nodiscard]] virtual platform::Subscription observe(std::function<void()> changed) = 0;
  // Starts one fetch of the signed configuration; failures are absorbed.
  virtual void fetchSignedAdminConfig() = 0;
  // Raises the seen-notice mark to `createdAt` when that is newer.
  virtual void markNoticesSeen(std::int64_t createdAt) = 0;
  virtual std::int64_t lastSeenNoticeAt() const = 0;
};

// The update check's two values the overlay reads.
class UpdateService {
 public:
  virtual ~UpdateService() = default;
  virtual std::int64_t currentBuildNumber() const = 0;
  // Base address of the update server, without a trailing slash.
  virtual std::string serverURL() const = 0;
};

// The DNS shield's profile hand-over and its guide.
class ProfileHandOver {
 public:
  virtual ~ProfileHandOver() = default;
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
};

// The account provider's session, as the account sheet shows it.
class AccountStatus {
 public:
  virtual ~AccountStatus() = default;
  virtual bool isGoogleSignedIn() const = 0;
  virtual std::string googleEmail() const = 0;
  [[nodiscard]] virtual platform::Subscription observe(std::function<void()> changed) = 0;
};

// Opens an address outside the application (the system browser).
using OpenURL = std::function<void(const std::string& address)>;

}  // namespace tirn::screens
