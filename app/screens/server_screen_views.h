// The server screens laid over the home screen: TavixUpdatePopupView (a
// newer build, its download buttons and "Later") and TavixMaintenanceView
// (the maintenance switch with "Check Status"), and ServerScreenLayer, the
// overlay layer that shows whichever of them the overlay model chooses.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include <gtk/gtk.h>

#include "app/screens/maintenance_model.h"
#include "app/screens/screen_services.h"
#include "app/screens/server_overlay_model.h"
#include "app/screens/update_popup_model.h"
#include "platform/gobject_ptr.h"

namespace tirn::screens {

class TavixUpdatePopupView {
 public:
  // Opens addresses through `opener`, which must outlive the view; "Later"
  // calls `onDismiss`.
  TavixUpdatePopupView(const AppUpdate& appUpdate, const std::string& serverURL, UrlOpener& opener,
                       std::function<void()> onDismiss);
  GtkWidget* widget() const { return root_; }

 private:
  GtkWidget* root_;
};

class TavixMaintenanceView {
 public:
  TavixMaintenanceView(const Maintenance& maintenance, std::function<void()> onRefresh);
  GtkWidget* widget() const { return root_; }

 private:
  GtkWidget* root_;
};

// The overlay layer of the server screens. It follows the configuration
// service: the screen is chosen again on every publication and on "Later".
class ServerScreenLayer {
 public:
  // The services must outlive the layer.
  ServerScreenLayer(ConfigurationService& configuration, UpdateService& updates, UrlOpener& opener);
  ~ServerScreenLayer();
  ServerScreenLayer(const ServerScreenLayer&) = delete;
  ServerScreenLayer& operator=(const ServerScreenLayer&) = delete;

  // Put this into the home frame's overlay, under the sheets.
  GtkWidget* widget() const { return root_.get(); }
  ServerScreen screen() const { return screen_; }
  // Chooses the screen again (the composition root calls it on changes of
  // the running build or server address; publications are followed here).
  void refresh();

 private:
  ConfigurationService& configuration_;
  UpdateService& updates_;
  UrlOpener& opener_;
  ServerOverlayModel model_;
  ServerScreen screen_ = ServerScreen::kNone;
  ServerRecords shown_;
  platform::GObjectPtr<GtkWidget> root_;
  std::unique_ptr<TavixUpdatePopupView> update_;
  std::unique_ptr<TavixMaintenanceView> maintenance_;
  platform::Subscription configurationChanged_;
};

}  // namespace tirn::screens
