// DnsShieldManager: the encrypted-DNS shield and the profile hand-over.
//
// Switching on first asks the system's DNS settings manager (resolved, see
// platform/system_dns_settings.h) to take Tirn's resolver; when it cannot
// (no resolved, polkit refused, no default route), the fixed DNS profile is
// handed to the browser instead: a LocalProfileServer serves it on
// 127.0.0.1 and the default http handler is asked to open it. The same
// hand-over serves the web-clip profiles.
//
// A state object of the home screen: it observes the published fields and
// calls the operations. Main thread only; every answer of the system, the
// listener and the launcher is handled on the main loop, and one that
// arrives after the manager is gone changes nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/tirn_platform.h"
#include "app/services/dns_resolver_settings.h"
#include "app/services/local_profile_server.h"
#include "platform/background_task.h"
#include "platform/gobject_ptr.h"
#include "platform/published.h"
#include "platform/square_image.h"
#include "platform/system_dns_settings.h"
#include "platform/uri_launcher.h"
#include "platform/user_defaults.h"

namespace tirn::services {

// Fetches the bytes at an http:// or https:// address; `done` runs once on
// the main loop with the body, or none on any failure (transport, status,
// size or time limit). Keeping the returned handle alive keeps the request
// running; dropping it may cancel the request.
using IconFetchDone = std::function<void(std::optional<std::string> body)>;
using IconFetcher = std::function<std::shared_ptr<void>(const std::string& url, IconFetchDone done)>;

class DnsShieldManager {
 public:
  // Collaborators; each must outlive the manager.
  struct Dependencies {
    platform::BackgroundTasks& backgroundTasks;
    platform::SystemDnsSettings& dnsSettings;
    platform::UserDefaults& defaults;
    platform::UriLauncher openUri = platform::defaultUriLauncher();
    // Empty: web clips always carry the drawn icon.
    IconFetcher fetchIcon;
    std::function<void()> openSettings = platform::openSystemNetworkSettings;
  };
  struct Options {
    DnsResolverSettings resolver;
    // How long a hand-over keeps the application alive after the browser
    // was started, so it can still fetch the profile.
    std::chrono::milliseconds handOverHold{15000};
    platform::LoopbackResponder::Options listener;
    int iconScale = 1;  // pixels per point of the 180-point web-clip icon
    platform::ImageLimits iconLimits;
  };
  using HandOverDone = std::function<void(bool started)>;

  static constexpr char kProfileInstalledKey[] = "tirn.dnsProfileDownloaded";
  static constexpr char kBackgroundTaskName[] = "TirnProfileServer";

  // The initial state; no system call.
  explicit DnsShieldManager(Dependencies dependencies);
  DnsShieldManager(Dependencies dependencies, Options options);
  // Ends the background holds of hand-overs still in their window.
  ~DnsShieldManager();
  DnsShieldManager(const DnsShieldManager&) = delete;
  DnsShieldManager& operator=(const DnsShieldManager&) = delete;

  // The shield counts as on (settings saved, profile handed over, or found
  // at refresh).
  platform::Published<bool> isEnabled{false};
  // The DNS card's status line.
  platform::Published<std::string> statusMessage{std::string("Off")};
  // True once the DNS profile reached the browser: the home screen shows
  // its profile-install alert while it is true.
  platform::Published<bool> showProfileGuide{false};

  // Nothing is published before the system answers.
  void setEnabled(bool enabled);
  void refreshStatus();
  void installViaConfigurationProfile();
  // Serves `data` as `filename` and opens it in the default http handler.
  // `completion` runs once, on the main loop: true only when the handler
  // was actually launched. Holds "TirnProfileServer" from the start until
  // `handOverHold` after the launch (or until failure, or expiry).
  void serveMobileConfig(std::string data, std::string filename, HandOverDone completion);
  // Opens the desktop's network settings, where the user installs or
  // removes the DNS profile.
  void openIOSSettings();
  // Builds the platform's web-clip profile (with its downloaded or drawn
  // icon) and hands it over. `completion`, when given, says whether the
  // hand-over started; no published state changes.
  void installWebClipProfile(const runtime::TirnPlatform& platform, HandOverDone completion = {});

  // The newest profile server; replaced (and its listener closed) by every
  // hand-over.
  const LocalProfileServer* profileServer() const { return profileServer_.get(); }

 private:
  struct HandOver;
  void handOverWebClip(const runtime::TirnPlatform& platform, const std::string& iconPng, HandOverDone completion);
  void endHandOver(const std::shared_ptr<HandOver>& handOver);

  Dependencies deps_;
  Options options_;
  std::unique_ptr<LocalProfileServer> profileServer_;
  std::vector<std::shared_ptr<HandOver>> handOvers_;  // still holding their task
  std::vector<std::shared_ptr<void>> iconFetches_;
  std::shared_ptr<DnsShieldManager*> self_;
};

}  // namespace tirn::services
