// TirnApplication: the GApplication of Tirn. It is unique on the session
// bus under kApplicationId, so a second start hands its links to the
// running instance; every URI the system opens in Tirn (a "tirn:" link
// from the desktop entry, or a command-line argument) goes to the
// deep-link router, and the window is then presented. Main thread only.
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

  // Called on activation (a plain start, or after links were handed to the
  // router): show or present the window.
  std::function<void(GtkApplication*)> onActivate;

  GApplication* application() const { return G_APPLICATION(application_.get()); }
  // Runs the main loop until the last window closes; the exit status.
  int run(int argc, char** argv);

 private:
  static void onActivateSignal(GApplication* application, gpointer self);
  static void onOpenSignal(GApplication* application, GFile** files, gint count, const gchar* hint, gpointer self);

  AppDeepLinkRouter& router_;
  platform::GObjectPtr<AdwApplication> application_;
  platform::SignalConnection activate_;
  platform::SignalConnection open_;
};

}  // namespace tirn::runtime
