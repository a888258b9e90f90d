// HomeScreen: the home screen as the composition root makes it: the home
// model over the catalog store, the router and the web view pool, its window
// with the frame, the workspaces in the frame's workspace layer with the
// media layer over them (every platform in a blocking web view), and the
// sheets and server screens on top. Services the root does not hand in
// (configuration, updates, DNS shield, accounts) take their resting state
// behind the same interfaces.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/home/home_frame.h"
#include "app/home/home_model.h"
#include "app/home/home_runtime_services.h"
#include "app/home/home_sheets.h"
#include "app/home/home_workspaces.h"
#include "app/home/media_pool_adapter.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/deep_link_router.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/remote_icon_cache.h"
#include "app/runtime/web_view_pool.h"
#include "app/screens/profile_state.h"
#include "app/screens/remote_image.h"
#include "app/screens/scheduler.h"
#include "app/screens/screen_services.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"

namespace tirn::home {

struct HomeScreenServices {
  runtime::PlatformStore& store;
  runtime::AppDeepLinkRouter& router;
  runtime::WebViewPool& pool;
  // What every blocking web view uses: the pool above, the rule list, the
  // hiding styles, the engine bridge, the page bridge.
  const runtime::AdBlockWebViewContext& blockingViews;
  platform::UserDefaults& userDefaults;
  // The main loop's timers, the posters' pictures and the catalog's icons.
  screens::Scheduler& scheduler;
  screens::RemoteImageLoader& images;
  runtime::RemoteIconCache& icons;
  // Where pages ask to shrink their media player; null: nobody asks.
  platform::NotificationCenter* notifications = nullptr;
  // Optional: the resting services stand in for those left null.
  ConfigurationService* configuration = nullptr;
  UpdateService* updates = nullptr;
  DnsShieldService* dnsShield = nullptr;
  AccountService* accounts = nullptr;
};

class HomeScreen {
 public:
  // Everything in `services` must outlive the screen.
  HomeScreen(GtkApplication* application, HomeScreenServices services);
  ~HomeScreen();
  HomeScreen(const HomeScreen&) = delete;
  HomeScreen& operator=(const HomeScreen&) = delete;

  // Shows the window, making a new one when the last one was closed.
  void present();
  GtkWindow* window() const { return window_; }
  HomeModel& model() { return *model_; }
  HomeFrame* frame() const { return frame_; }
  // The window's workspaces and sheets; null once the window is gone.
  HomeWorkspaces* workspaces() const { return workspaces_.get(); }
  HomeSheets* sheets() const { return sheets_.get(); }

 private:
  class Adapters;
  void makeWindow();
  void dropWindowParts();

  GtkApplication* application_;
  HomeScreenServices services_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<HomeModel> model_;
  std::unique_ptr<HomeWorkspaces> workspaces_;
  std::unique_ptr<HomeSheets> sheets_;
  GtkWindow* window_ = nullptr;  // owned by GTK; null once destroyed
  HomeFrame* frame_ = nullptr;   // owned by the window
  Subscription minimizeRequests_;
  Subscription titleFollows_;
};

}  // namespace tirn::home
