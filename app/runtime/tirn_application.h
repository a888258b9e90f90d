// TirnApplication: the GApplication of Tirn. It is unique on the session
// bus under kApplicationId (which is also the desktop entry's name and the
// window's class), so a second start hands its links to the running
// instance. The primary instance starts up once (onStartup), then every URI
// the system opens in Tirn (a "tirn:" link from the desktop entry, or a
// command-line argument) goes to the deep-link router, and the window is
// presented (onActivate). Main thread only.
#pragma once

#include <adwaita.h>

#include <functional>
#include <string>

#include "app/runtime/deep_link_router.h"
#include "platform/gobject_ptr.h"

namespace tirn::runtime {

inline constexpr const char kApplicationId[] = "org.tirn.Tirn";

class TirnApplication {
 public:
  // Borrows `router`, which must outlive the application.
  explicit TirnApplication(AppDeepLinkRouter& router, const std::string& applicationId = kApplicationId);
  ~TirnApplication();
  TirnApplication(const TirnApplication&) = delete;
  TirnApplication& operator=(const TirnApplication&) = delete;

  // Called once in the primary instance, before any link or activation:
  // make the services and the window.
  std::function<void(GtkApplication*)> onStartup;
  // Called on activation (a plain start, or after links were handed to the
  // router): show or present the window.
  std::function<void(GtkApplication*)> onActivate;

  GApplication* application() const { return G_APPLICATION(application_.get()); }
  // Runs the main loop until the last window closes; the exit status.
  int run(int argc, char** argv);

 private:
  static void onStartupSignal(GApplication* application, gpointer self);
  static void onActivateSignal(GApplication* application, gpointer self);
  static void onOpenSignal(GApplication* application, GFile** files, gint count, const gchar* hint, gpointer self);

  AppDeepLinkRouter& router_;
  platform::GObjectPtr<AdwApplication> application_;
  platform::SignalConnection startup_;
  platform::SignalConnection activate_;
  platform::SignalConnection open_;
};

}  // namespace tirn::runtime
