// LauncherWindow: Tirn's minimal window until the home screen takes over: a
// list of the catalog on the left and the selected platform's pooled web
// view on the right. Rows and views follow the store and the launcher.
// Main thread only; the window owns itself (GTK destroys it on close).
// Once it is destroyed this object only forgets it: it stops following the
// store and the launcher, and may then be deleted at any time.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/runtime/platform_launcher.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/popup_window.h"
#include "platform/gobject_ptr.h"
#include "platform/published.h"

namespace tirn::runtime {

class LauncherWindow {
 public:
  // Borrows `store` and `launcher`; both must outlive the window.
  LauncherWindow(GtkApplication* application, PlatformStore& store, PlatformLauncher& launcher);
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  ~LauncherWindow();

  GtkWindow* window() const { return window_; }
  void present() {
    if (window_) gtk_window_present(window_);
  }

 private:
  void rebuildRows();
  void show(platform::WebView* view, const TirnPlatform& entry);
  static void onRowActivated(GtkListBox* list, GtkListBoxRow* row, gpointer self);
  static void onDestroy(GtkWidget* window, gpointer self);

  PlatformStore& store_;
  PlatformLauncher& launcher_;
  GtkWindow* window_;   // owned by GTK's window list; null once destroyed
  GtkListBox* list_;    // owned by the window
  GtkStack* content_;   // owned by the window; pooled views are added here
  platform::Subscription platformsSubscription_;
  std::unique_ptr<PopupWindow> popupWindow_;  // windows the shown page opens
  platform::SignalConnection destroyConnection_;
};

}  // namespace tirn::runtime
