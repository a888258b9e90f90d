// What the home screen needs of the services around it, as small
// interfaces: the composition root hands it the real services (through thin
// adapters where a service's own shape differs), tests hand it fakes. The
// services the sheets use too are declared with the sheets
// (app/screens/screen_services.h). Every call is made on the main thread;
// `observe` callbacks run after the service's state has changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/screens/scheduler.h"
#include "app/screens/screen_services.h"
#include "platform/published.h"

namespace tirn::home {

using platform::Subscription;

// The services the sheets share, declared with them.
using screens::AccountService;
using screens::ConfigurationService;
using screens::DnsShieldService;
using screens::UpdateService;
using screens::UrlOpener;

// The pool of live platform web views, as far as the home screen drives it.
class PlatformPool {
 public:
  virtual ~PlatformPool() = default;
  // Whether the pool holds a view for `id`, and the address it shows (none
  // when it has none yet). A hit makes `id` the most recently used.
  struct PooledPage {
    std::optional<std::string> currentURL;
  };
  virtual std::optional<PooledPage> pooledPage(const std::string& id) = 0;
  virtual void remove(const std::string& id) = 0;
  virtual void setPipAppearance(bool on, const std::string& id) = 0;
  virtual void suspendInactiveTabs(const std::optional<std::string>& except) = 0;
  virtual void resumeBackgroundMediaIfPlaying(bool allowBgTransition) = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const std::string& text) = 0;
};

using screens::Scheduler;

// The user-defaults values the home screen owns: whether the privacy
// notice was seen, and the display name its profile sheet edits.
class HomeSettings : public screens::ProfileNameStore {
 public:
  virtual bool privacyNoticeSeen() const = 0;
  virtual void setPrivacyNoticeSeen(bool seen) = 0;
};

inline constexpr const char kPrivacyNoticeSeenKey[] = "tavix.privacyNoticeSeen.v1";
inline constexpr const char kProfileNameKey[] = "tavix.profileName.v1";

}  // namespace tirn::home
