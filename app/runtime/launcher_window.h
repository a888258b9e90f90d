// LauncherWindow: Tirn's minimal window until the home screen takes over: a
// list of the catalog on the left and the selected platform's pooled web
// view on the right. Rows and views follow the store and the launcher.
// Main thread only; the window owns itself (GTK destroys it on close) and
// the object must live as long as the window.
#pragma once

#include <gtk/gtk.h>

#include "app/runtime/platform_launcher.h"
#include "app/runtime/platform_store.h"
#include "platform/published.h"

namespace tirn::runtime {

class LauncherWindow {
 public:
  // Borrows `store` and `launcher`; both must outlive the window.
  LauncherWindow(GtkApplication* application, PlatformStore& store, PlatformLauncher& launcher);
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  GtkWindow* window() const { return window_; }
  void present() { gtk_window_present(window_); }

 private:
  void rebuildRows();
  void show(platform::WebView* view, const TirnPlatform& platform);
  static void onRowActivated(GtkListBox* list, GtkListBoxRow* row, gpointer self);

  PlatformStore& store_;
  PlatformLauncher& launcher_;
  GtkWindow* window_;   // owned by GTK's window list
  GtkListBox* list_;    // owned by the window
  GtkStack* content_;   // owned by the window; pooled views are added here
  platform::Subscription platformsSubscription_;
};

}  // namespace tirn::runtime
