// The services TirnApp makes, in the order they are made: each member is
// initialised from the members above it and handed on by reference. Only
// the composition root (tirn_app.cc) and tests that look at what it made
// include this.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/runtime/account_session_manager.h"
#include "app/runtime/ad_block_rule_cache.h"
#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/app_lifecycle_observers.h"
#include "app/runtime/app_startup.h"
#include "app/home/app_build_info.h"
#include "app/home/home_screen.h"
#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/deep_link_router.h"
#include "app/runtime/mpris_media_remote.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/remote_icon_cache.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_pool.h"
#include "app/screens/service_adapters.h"
#include "app/services/app_update_manager.h"
#include "app/services/dns_shield_manager.h"
#include "app/services/http_icon_fetcher.h"
#include "app/services/tavix_security_manager.h"
#include "app/screens/remote_image.h"
#include "app/screens/scheduler.h"
#include "app/tirn_app.h"
#include "platform/app_directories.h"
#include "platform/app_lifecycle.h"
#include "platform/audio_session.h"
#include "platform/background_task.h"
#include "platform/content_filter_store.h"
#include "platform/gobject_ptr.h"
#include "platform/http_session.h"
#include "platform/notification_center.h"
#include "platform/now_playing.h"
#include "platform/other_media_players.h"
#include "platform/remote_commands.h"
#include "platform/sleep_interruptions.h"
#include "platform/system_dns_settings.h"
#include "platform/user_defaults.h"
#include "platform/web_session.h"
#include "platform/worker_thread.h"

namespace tirn {

struct TirnApp::Services {
  Services(GtkApplication* application, runtime::AppDeepLinkRouter& router, const TirnAppOptions& options);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // What every blocking web view uses, from the members above.
  runtime::AdBlockWebViewContext blockingViewContext();

  GtkApplication* const application;  // owned by TirnApp
  runtime::AppDeepLinkRouter& router;  // owned by TirnApp
  const TirnAppOptions& options;       // owned by TirnApp

  platform::AppDirectories directories = platform::AppDirectories::fromEnvironment();
  platform::UserDefaults userDefaults{platform::UserDefaults::pathIn(directories)};
  platform::NotificationCenter notifications;
  // Tirn's own requests (not the web views'); start-up accepts all cookies.
  platform::HttpSession http;
  // Remote pictures over it: the icons of catalog entries (cached), the
  // posters' images.
  runtime::RemoteIconCache icons{http};
  screens::HttpRemoteImageLoader images{http};
  screens::MainLoopScheduler scheduler;
  platform::WebSession webSession{directories};
  // The one engine bridge; its signature check needs no engine. Start-up
  // builds the engine on a worker.
  runtime::TirnCoreBridge coreBridge{options.core ? options.core() : runtime::CoreFunctions::real()};
  platform::DesktopAudioSession audioSession;
  platform::NowPlayingCenter nowPlaying;
  // Media keys and the desktop's media controls reach the pool through it.
  platform::RemoteCommandCenter remoteCommands;
  // Tirn's MPRIS player: the desktop's commands go to remoteCommands, the
  // now-playing record to the desktop.
  runtime::MprisMediaRemote mediaRemote{remoteCommands, nowPlaying, {{}, [this] { if (home) home->present(); }}};
  // Background-task assertions (holds on the application), for every
  // service that must outlive a closed window for a while.
  platform::ApplicationBackgroundTasks backgroundTasks{G_APPLICATION(application)};
  runtime::WebViewPool pool{webSession, audioSession, nowPlaying,
                            options.poolOptions.value_or(runtime::WebViewPool::Options())};
  runtime::PlatformStore store{userDefaults};
  // The compiled rule list (in the web engine's store under the data
  // directory), the per-host hiding styles and the account state that every
  // blocking web view uses.
  platform::ContentFilterStore contentFilters{runtime::ruleListStoreFolder(directories)};
  runtime::AdBlockRuleCache ruleCache{contentFilters, [this] { return coreBridge.contentBlockingJSON(); }};
  runtime::CosmeticStyleCache styleCache;
  runtime::AccountSessionManager accounts{webSession, userDefaults};
  // The home screen, its cards and sheets see the account state through it.
  screens::AccountSessionAccounts homeAccounts{accounts};
  runtime::AdBlockWebViewContext blockingViews = blockingViewContext();
  // The signed administration configuration, checked by the bridge.
  services::TavixSecurityManager security{
      userDefaults, http,
      [this](const std::string& payloadB64, const std::string& sigB64) {
        return coreBridge.verifyConfigJSON(payloadB64, sigB64);
      },
      {.cacheFilePath = services::signedConfigCachePath(directories)}};
  // The DNS shield over systemd-resolved on the system bus, and its
  // profile hand-over; the home screen and the sheets see it through the
  // adapter.
  platform::ResolvedDnsSettings systemDnsSettings{{}};
  services::DnsShieldManager dnsShield{{backgroundTasks, systemDnsSettings, userDefaults,
                                        platform::defaultUriLauncher(), services::httpIconFetcher(http)}};
  screens::DnsShieldAdapter dnsShieldAdapter{dnsShield};
  // The update check; the running build and version are build settings.
  services::AppUpdateManager updates{userDefaults, http,
                                     {.buildNumberText = std::to_string(home::currentBuildNumber()),
                                      .versionText = home::currentVersionString()}};
  // The home screen, its sheets and the server screens see the
  // configuration and the update check through these.
  screens::SecurityManagerConfiguration configuration{security};
  screens::UpdateManagerUpdates updateCheck{updates};

  // The home screen and its window, made at start-up so that a link the
  // application was started with has a window to be shown in.
  std::unique_ptr<home::HomeScreen> home;

  // Made by the start-up sequence (lifecycle step).
  std::unique_ptr<runtime::AppLifecycleObservers> lifecycleObservers;
  std::unique_ptr<platform::SleepInterruptions> sleepInterruptions;
  std::unique_ptr<platform::WindowLifecycle> windowLifecycle;
  // Last: going first, it waits for an engine still being built.
  std::unique_ptr<runtime::AppStartup> startup;
  // Page queries on workers use the bridge: the services wait for them.
  platform::WorkerDrain workers;
};

}  // namespace tirn
