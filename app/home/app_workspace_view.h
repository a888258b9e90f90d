// The app-mode workspace: the platform's live web view filling the space,
// with the orb and its menu floating over it. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "app/home/orb_controls.h"
#include "app/home/web_view_slot.h"
#include "platform/gobject_ptr.h"

namespace tirn::home {

class AppWorkspaceView {
 public:
  AppWorkspaceView(HomeModel& model, OrbPlacement& placement, MediaPool& pool, TirnPlatform platform);
  ~AppWorkspaceView();
  AppWorkspaceView(const AppWorkspaceView&) = delete;
  AppWorkspaceView& operator=(const AppWorkspaceView&) = delete;

  GtkWidget* widget() const { return overlay_.get(); }
  const TirnPlatform& platform() const { return controls_.platform(); }
  // Puts `view` into the web layer, taking it from wherever it was.
  void setWebView(WebKitWebView* view) { slot_.show(view); }
  // A layer between the web view and the menu for the load indicator
  // (it takes no touches): append its widget here.
  GtkBox* loadIndicatorSlot() const { return GTK_BOX(loadSlot_); }

 private:
  friend struct AppWorkspaceViewProbe;
  platform::GObjectPtr<GtkWidget> overlay_;
  WebViewSlot slot_;
  GtkWidget* loadSlot_ = nullptr;  // owned by the overlay
  OrbControls controls_;
  Subscription modelChanged_;
};

}  // namespace tirn::home
