// The services TirnApp makes, in the order they are made: each member is
// initialised from the members above it and handed on by reference. Only
// the composition root (tirn_app.cc) and tests that look at what it made
// include this.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/runtime/deep_link_router.h"
#include "app/runtime/launcher_window.h"
#include "app/runtime/platform_launcher.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/web_view_pool.h"
#include "app/tirn_app.h"
#include "platform/app_directories.h"
#include "platform/audio_session.h"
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
  runtime::PlatformLauncher launcher{store, router, pool};

  // The window, made at start-up so that a link the application was started
  // with has a window to be shown in.
  std::unique_ptr<runtime::LauncherWindow> window;
  // The warm-up view's start, 0.05 s after start-up.
  platform::SourceHandle prewarm;
};

}  // namespace tirn
