// The update check: keeps the update server's address, asks it for the
// newest published build when the user presses the update card's button,
// and publishes a one-line status text and two addresses for the card. It
// also tells the running build number and version label.
//
// Failures show only through statusText. Main thread only; the
// collaborators must outlive the manager, and destroying it cancels a check
// in flight.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/services/server_settings.h"
#include "platform/gobject_ptr.h"
#include "platform/http_session.h"
#include "platform/published.h"
#include "platform/user_defaults.h"

namespace tirn::services {

inline constexpr char kUpdateStatusInitial[] = "Share link for other iPhones & Android";
inline constexpr char kUpdateStatusInvalidURL[] = "Invalid update server URL";
inline constexpr char kUpdateStatusChecking[] = "Checking for updates...";
inline constexpr char kUpdateStatusOffline[] = "Server offline (start OTA server on Mac)";

struct AppUpdateOptions {
  ServerSettings servers = ServerSettings::fromBuild();
  // The running build as text (read as an integer: optional sign, digits
  // only; 2 otherwise) and its version label ("1.1" when none).
  std::optional<std::string> buildNumberText;
  std::optional<std::string> versionText;
  std::chrono::milliseconds requestDeadline{12000};
  std::size_t maxBodyBytes = 64 * 1024;
};

class AppUpdateManager {
 public:
  AppUpdateManager(platform::UserDefaults& defaults, platform::HttpSession& http, AppUpdateOptions options);
  AppUpdateManager(const AppUpdateManager&) = delete;
  AppUpdateManager& operator=(const AppUpdateManager&) = delete;

  const std::string serverKey = kServerKey;

  // Base address of the update server, as stored.
  platform::Published<std::string> serverURL;
  platform::Published<std::string> statusText{kUpdateStatusInitial};
  platform::Published<bool> isChecking{false};
  // From the last successful check; absolute URLs.
  platform::Published<std::optional<std::string>> latestInstallPageURL;
  platform::Published<std::optional<std::string>> latestOtaURL;

  std::int64_t currentBuildNumber() const;
  // "v" + version + " (" + build + ")".
  std::string currentVersionLabel() const;

  // Trims `address` and removes every trailing "/"; when something is
  // left, it becomes serverURL and is stored.
  void updateServerURL(const std::string& address);
  // Starts a check unless one is running.
  void checkUpdate();

 private:
  void finishCheck(const std::string& base, const platform::HttpResult& result);

  platform::UserDefaults& defaults_;
  platform::HttpSession& http_;
  AppUpdateOptions options_;
  platform::HttpRequest request_;
  platform::SourceHandle clearChecking_;
};

}  // namespace tirn::services
