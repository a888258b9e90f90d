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
#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/deep_link_router.h"
#include "app/runtime/launcher_window.h"
#include "app/runtime/platform_launcher.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_pool.h"
#include "app/tirn_app.h"
#include "platform/app_directories.h"
#include "platform/audio_session.h"
#include "platform/content_filter_store.h"
#include "platform/gobject_ptr.h"
#include "platform/notification_center.h"
#include "platform/now_playing.h"
#include "platform/user_defaults.h"
#include "platform/web_session.h"

namespace tirn {

struct TirnApp::Services {
  Services(GtkApplication* application, runtime::AppDeepLinkRouter& router);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // What every blocking web view uses, from the members above.
  runtime::AdBlockWebViewContext blockingViewContext();

  GtkApplication* const application;  // owned by TirnApp
  runtime::AppDeepLinkRouter& router;  // owned by TirnApp

  platform::AppDirectories directories = platform::AppDirectories::fromEnvironment();
  platform::UserDefaults userDefaults{platform::UserDefaults::pathIn(directories)};
  platform::NotificationCenter notifications;
  platform::WebSession webSession{directories};
  platform::AudioSession audioSession;
  platform::NowPlayingCenter nowPlaying;
  runtime::WebViewPool pool{webSession, audioSession, nowPlaying};
  runtime::PlatformStore store{userDefaults};
  // The one engine bridge. Never released: page queries on workers may
  // still hold it while the process ends.
  runtime::TirnCoreBridge& coreBridge = *new runtime::TirnCoreBridge();
  platform::ContentFilterStore contentFilters{runtime::ruleListStoreFolder(directories)};
  runtime::AdBlockRuleCache ruleCache{contentFilters, [this] { return coreBridge.contentBlockingJSON(); }};
  runtime::CosmeticStyleCache styleCache;
  runtime::AccountSessionManager accounts{webSession, userDefaults};
  runtime::AdBlockWebViewContext blockingViews = blockingViewContext();
  runtime::PlatformLauncher launcher{store, router, pool, blockingViews};

  // The window, made at start-up so that a link the application was started
  // with has a window to be shown in.
  std::unique_ptr<runtime::LauncherWindow> window;
  // The warm-up view's start, 0.05 s after start-up.
  platform::SourceHandle prewarm;
};

}  // namespace tirn
