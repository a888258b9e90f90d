/*
 * Switches the system's encrypted DNS on or off and, when the system settings report an error,
 * hands a configuration profile to a browser from a local HTTP server instead. Turning on loads
 * and then saves the resolver; an error at either step leads through
 * installViaConfigurationProfile to serveMobileConfig, which web clip profiles use as well.
 * Callbacks that touch the manager reach it through a weak pointer to self_, a shared cell the
 * destructor sets to null, so a late answer does nothing. There is one profile server, so a new
 * hand-over replaces the server of the one before.
 */
#include "app/services/dns_shield_manager.h"

#include <algorithm>
#include <utility>

#include "app/services/dns_profile.h"
#include "app/services/platform_icon_renderer.h"
#include "app/services/web_clip_profile.h"
#include "platform/main_queue.h"
#include "platform/url.h"

namespace tirn::services {

namespace {
constexpr char kActive[] = "Active (Settings -> VPN & Device Management -> DNS)";
constexpr char kProfileReady[] = "Profile ready: Settings -> Profile Downloaded -> Install";
constexpr char kHandOverFailed[] = "Could not start local profile installer";
constexpr char kSwitchedOff[] = "Off (Remove DNS profile in iOS Settings if installed)";
constexpr char kSystemActive[] = "System DNS Shield Active";
constexpr char kProfileFlagged[] = "DNS Profile Ready (Check iOS Settings -> VPN & Device Management)";
constexpr char kTapToInstall[] = "Tap to install System DNS Profile";
}  // namespace

// One hand-over's background task: ended once, by whichever comes first
// (the hold's end, a failure, the expiry, the manager going away).
struct DnsShieldManager::HandOver {
  platform::BackgroundTasks* tasks = nullptr;
  platform::BackgroundTaskId task = platform::kInvalidBackgroundTask;
  platform::SourceHandle holdTimer;

  void end() {
    holdTimer.remove();
    // The id is cleared before the task is ended, so a second or nested call finds nothing left to
    // end.
    if (task != platform::kInvalidBackgroundTask) tasks->end(std::exchange(task, platform::kInvalidBackgroundTask));
  }
};

DnsShieldManager::DnsShieldManager(Dependencies dependencies) : DnsShieldManager(std::move(dependencies), Options()) {}

DnsShieldManager::DnsShieldManager(Dependencies dependencies, Options options)
    : deps_(std::move(dependencies)),
      options_(std::move(options)),
      self_(std::make_shared<DnsShieldManager*>(this)) {}

// The cell is emptied first, so callbacks arriving from now on return early. They would then no
// longer end their background tasks, which is why the remaining ones are ended here.
DnsShieldManager::~DnsShieldManager() {
  *self_ = nullptr;
  for (auto& handOver : handOvers_) handOver->end();
}

void DnsShieldManager::setEnabled(bool enabled) {
  std::weak_ptr<DnsShieldManager*> weak = self_;
  // Gives null both when the cell is gone and when it still exists but the manager has been
  // destroyed. Each callback must ask again, since the manager may go away between two answers.
  auto alive = [weak]() -> DnsShieldManager* {
    auto self = weak.lock();
    return self ? *self : nullptr;
  };
  if (!enabled) {
    // Cleared without waiting for the answer: refreshStatus falls back to this flag when the
    // settings cannot be loaded and would otherwise show the shield as on again.
    deps_.defaults.set(kProfileInstalledKey, false);
    deps_.dnsSettings.remove([alive](const std::optional<std::string>&) {
      // With or without an error: the shield is shown as off.
      DnsShieldManager* self = alive();
      if (!self) return;
      self->isEnabled.set(false);
      self->statusMessage.set(kSwitchedOff);
      self->showProfileGuide.set(false);
    });
    return;
  }
  deps_.dnsSettings.load(options_.resolver.encrypted(), [alive](const platform::SystemDnsSettings::Loaded& loaded) {
    DnsShieldManager* self = alive();
    if (!self) return;
    if (loaded.error) {
      self->installViaConfigurationProfile();
      return;
    }
    self->deps_.dnsSettings.save(self->options_.resolver.encrypted(),
                                 [alive](const std::optional<std::string>& error) {
                                   DnsShieldManager* self = alive();
                                   if (!self) return;
                                   if (error) {
                                     self->installViaConfigurationProfile();
                                     return;
                                   }
                                   // Reached only after load and save both succeeded; until then
                                   // isEnabled keeps its old value.
                                   self->isEnabled.set(true);
                                   self->statusMessage.set(kActive);
                                 });
  });
}

void DnsShieldManager::refreshStatus() {
  std::weak_ptr<DnsShieldManager*> weak = self_;
  deps_.dnsSettings.load(options_.resolver.encrypted(), [weak](const platform::SystemDnsSettings::Loaded& loaded) {
    auto self = weak.lock();
    if (!self || !*self) return;
    DnsShieldManager& m = **self;
    // Without an answer from the system, the stored flag is the only evidence. It records that a
    // profile was handed to a browser, not that the user installed it. A missing or non-boolean
    // value counts as not handed over.
    if (loaded.error) {
      auto flag = m.deps_.defaults.value(kProfileInstalledKey);
      bool handedOver = flag && flag->is_boolean() && flag->get<bool>();
      m.isEnabled.set(handedOver);
      m.statusMessage.set(handedOver ? kProfileFlagged : kTapToInstall);
    } else if (loaded.hasResolver) {
      m.isEnabled.set(true);
      m.statusMessage.set(kSystemActive);
    } else {
      m.isEnabled.set(false);
      m.statusMessage.set("Off");
    }
  });
}

void DnsShieldManager::installViaConfigurationProfile() {
  std::weak_ptr<DnsShieldManager*> weak = self_;
  serveMobileConfig(std::string(kDnsProfile), kDnsProfileFileName, [weak](bool started) {
    auto self = weak.lock();
    if (!self || !*self) return;
    DnsShieldManager& m = **self;
    if (!started) {
      // isEnabled and the stored flag keep their earlier values when the hand-over fails.
      m.statusMessage.set(kHandOverFailed);
      return;
    }
    m.isEnabled.set(true);
    m.deps_.defaults.set(kProfileInstalledKey, true);
    m.showProfileGuide.set(true);
    m.statusMessage.set(kProfileReady);
  });
}

// The argument must not refer to an element of handOvers_ itself, because std::remove moves
// elements while it is still comparing against it. The callers pass their own captured copy.
void DnsShieldManager::endHandOver(const std::shared_ptr<HandOver>& handOver) {
  handOver->end();
  handOvers_.erase(std::remove(handOvers_.begin(), handOvers_.end(), handOver), handOvers_.end());
}

void DnsShieldManager::serveMobileConfig(std::string data, std::string filename, HandOverDone completion) {
  auto handOver = std::make_shared<HandOver>();
  handOver->tasks = &deps_.backgroundTasks;
  std::weak_ptr<HandOver> weakHandOver = handOver;
  // Expiry ends only the background task. The server keeps running and the answer from openUri is
  // still handled; it then finds the id invalid and starts no hold. The weak pointer keeps this
  // callback from prolonging the hand-over's life.
  handOver->task = deps_.backgroundTasks.begin(kBackgroundTaskName, [weakHandOver] {
    if (auto h = weakHandOver.lock()) h->end();
  });
  // Listed so that the destructor can end the task if no callback gets to do so.
  handOvers_.push_back(handOver);

  // Replacing the server closes the old one's listener.
  profileServer_ = std::make_unique<LocalProfileServer>(std::move(data), std::move(filename), options_.listener);
  // The filename argument has been moved from by now, so the name for the URL is read back from
  // the server.
  const std::string servedName = profileServer_->filename();
  std::weak_ptr<DnsShieldManager*> weak = self_;
  // The common way out when there is no port, the URL does not parse or no browser starts. It ends
  // the background task before reporting false; with the manager gone, the completion is not
  // called at all.
  auto fail = [weak, handOver](const HandOverDone& completion) {
    auto self = weak.lock();
    if (!self || !*self) return;
    (*self)->endHandOver(handOver);
    if (completion) completion(false);
  };
  profileServer_->start([weak, handOver, servedName, completion, fail](std::optional<std::uint16_t> port) {
    auto self = weak.lock();
    if (!self || !*self) return;
    if (!port) return fail(completion);
    std::string url = "http://127.0.0.1:" + std::to_string(*port) + "/" + servedName;
    if (!platform::Url::parse(url)) return fail(completion);
    (*self)->deps_.openUri(url, [weak, handOver, completion, fail](bool launched, const std::string&) {
      auto self = weak.lock();
      if (!self || !*self) return;
      // Success means a browser was started, not merely asked for.
      if (!launched) return fail(completion);
      DnsShieldManager* m = *self;
      // The browser has only just been started and still has to fetch the profile, so the
      // background task is held for handOverHold longer. The completion below does not wait for
      // that and reports success at once.
      if (handOver->task != platform::kInvalidBackgroundTask) {
        handOver->holdTimer = platform::postToMainAfter(m->options_.handOverHold, [weak, handOver] {
          auto self = weak.lock();
          if (!self || !*self) return;
          // The timer has already fired, so its handle must let go of it before endHandOver calls
          // end(), which removes whatever timer is still held.
          handOver->holdTimer.forget();
          (*self)->endHandOver(handOver);
        });
      } else {
        m->endHandOver(handOver);  // expired already: only forget it
      }
      if (completion) completion(true);
    });
  });
}

void DnsShieldManager::openIOSSettings() {
  if (deps_.openSettings) deps_.openSettings();
}

// Uses the platform's own icon when it has an http or https address and a fetcher is set;
// otherwise the icon is drawn locally and the hand-over starts immediately.
void DnsShieldManager::installWebClipProfile(const runtime::TirnPlatform& platform, HandOverDone completion) {
  const std::string iconUrl = platform.iconUrl.value_or("");
  auto parsed = iconUrl.empty() ? std::nullopt : platform::Url::parseLenient(iconUrl);
  bool downloadable = parsed && (parsed->scheme() == "http" || parsed->scheme() == "https") && deps_.fetchIcon;
  if (!downloadable) {
    handOverWebClip(platform, renderPlatformIconPNG(platform, options_.iconScale), std::move(completion));
    return;
  }
  std::weak_ptr<DnsShieldManager*> weak = self_;
  // The request's handle is kept by the manager (dropping it cancels the
  // request); the callback only knows it weakly, so the two hold no cycle.
  auto slot = std::make_shared<std::weak_ptr<void>>();
  auto done = [weak, platform, completion, slot](std::optional<std::string> body) {
    auto self = weak.lock();
    if (!self || !*self) return;
    DnsShieldManager& m = **self;
    std::optional<std::string> png;
    // A scale below 1 counts as 1, so the side is never zero or negative.
    if (body) png = platform::stretchedSquarePNG(*body, kWebClipIconSide * std::max(m.options_.iconScale, 1),
                                                 m.options_.iconLimits);
    // A failed download and a body that gives no image both end in the drawn icon, so a missing
    // picture does not stop the hand-over.
    m.handOverWebClip(platform, png ? *png : renderPlatformIconPNG(platform, m.options_.iconScale), completion);
    // Forgotten last: the handle may own this very callback.
    auto& fetches = m.iconFetches_;
    auto handle = slot->lock();
    auto kept = std::find(fetches.begin(), fetches.end(), handle);
    if (handle && kept != fetches.end()) {
      std::shared_ptr<void> last = std::move(*kept);
      fetches.erase(kept);
      platform::postToMain([last] {});  // released on the next turn, outside its own callback
    }
  };
  std::shared_ptr<void> handle = deps_.fetchIcon(iconUrl, std::move(done));
  *slot = handle;
  if (handle) iconFetches_.push_back(std::move(handle));
}

// Leaves isEnabled, the stored flag and statusMessage alone, unlike the DNS profile's path: the
// outcome reaches only the completion.
void DnsShieldManager::handOverWebClip(const runtime::TirnPlatform& platform, const std::string& iconPng,
                                       HandOverDone completion) {
  std::string profile = buildWebClipMobileConfig(platform, platform::base64Encode(iconPng));
  serveMobileConfig(std::move(profile), webClipFileName(platform.id), [completion](bool started) {
    if (completion) completion(started);
  });
}

}  // namespace tirn::services
