// What tests read of the sheets and alerts beyond what is on screen.
#pragma once

#include <gtk/gtk.h>

#include "app/screens/profile_guide_alert.h"
#include "app/screens/server_screen_views.h"
#include "app/screens/sheet_host.h"

namespace tirn::screens {

struct SheetHostProbe {
  static bool isPresented(const SheetHost& host) { return host.presented_; }
  // The content of the sheet on screen, null when none.
  static GtkWidget* content(const SheetHost& host) { return host.content_; }
  // The pane has finished sliding in.
  static bool isRevealed(const SheetHost& host) {
    return host.presented_ && gtk_revealer_get_child_revealed(GTK_REVEALER(host.revealer_));
  }
};

struct ProfileGuideAlertProbe {
  // The dialog while it is up, else null.
  static GtkWidget* dialog(const ProfileGuideAlert& alert) { return alert.dialog_; }
};

struct ServerScreenLayerProbe {
  // The screen the layer shows.
  static ServerScreen screen(const ServerScreenLayer& layer) { return layer.screen_; }
};

}  // namespace tirn::screens
