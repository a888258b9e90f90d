/*
 * Layers the web view slot, the load indicator box and the orb controls in one GtkOverlay, and
 * refreshes the controls on each model change.
 */
#include "app/home/app_workspace_view.h"

namespace tirn::home {

AppWorkspaceView::AppWorkspaceView(HomeModel& model, OrbPlacement& placement, MediaPool& pool, TirnPlatform platform)
    : overlay_(platform::GObjectPtr<GtkWidget>::retain(gtk_overlay_new())),
      controls_(model, placement, pool, std::move(platform)) {
  gtk_overlay_set_child(GTK_OVERLAY(overlay_.get()), slot_.widget());
  loadSlot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_can_target(loadSlot_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), loadSlot_);
  // Attached after the load slot, because GTK draws later overlay children on top of earlier ones.
  controls_.attach(GTK_OVERLAY(overlay_.get()));
  modelChanged_ = model.observe([this] { controls_.refresh(); });
}

AppWorkspaceView::~AppWorkspaceView() {
  modelChanged_.cancel();
  controls_.detach();
}

}  // namespace tirn::home
