// The app-mode workspace's floating controls: the draggable orb, and the
// menu panel with its backdrop. They are put into a GtkOverlay (the
// workspace's own, or the home frame's over the full-screen media player)
// and placed there by their model: the orb by the shared OrbPlacement, the
// panel 16 points from the leading edge, vertically centred.
//
// Touches on the orb are watched from the overlay, so a drag's translation
// is measured in a frame that does not move with the orb: under 6 points
// the orb's button takes it as a tap (the menu toggles), beyond that the
// orb follows inside its clamps and rests where the finger left it.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/home/app_menu.h"
#include "app/home/home_model.h"
#include "app/home/media_pool.h"
#include "app/home/overlay_hook.h"
#include "app/home/workspace_geometry.h"
#include "platform/gobject_ptr.h"

namespace tirn::home {

class OrbControls {
 public:
  // Borrows all; they must outlive this.
  OrbControls(HomeModel& model, OrbPlacement& placement, MediaPool& pool, TirnPlatform platform);
  ~OrbControls();
  OrbControls(const OrbControls&) = delete;
  OrbControls& operator=(const OrbControls&) = delete;

  // Adds the backdrop, the panel and the orb to `overlay` (in that order,
  // the orb on top) and places them; detach() takes them out again.
  void attach(GtkOverlay* overlay);
  void detach();
  // Follows the menu flag and the desktop mode.
  void refresh();

  const TirnPlatform& platform() const { return platform_; }
  GtkWidget* orb() const { return orb_.get(); }
  GtkWidget* panel() const { return panel_.get(); }
  GtkWidget* backdrop() const { return backdrop_.get(); }

 private:
  friend struct OrbControlsProbe;
  void rebuildRows();
  OrbLimits limits() const;
  static gboolean onChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self);
  static void onDragBegin(GtkGestureDrag* gesture, double x, double y, gpointer self);
  static void onDragUpdate(GtkGestureDrag* gesture, double x, double y, gpointer self);
  static void onDragEnd(GtkGestureDrag* gesture, double x, double y, gpointer self);

  HomeModel& model_;
  OrbPlacement& placement_;
  MediaPool& pool_;
  TirnPlatform platform_;
  platform::GObjectPtr<GtkWidget> backdrop_;
  platform::GObjectPtr<GtkWidget> panel_;
  platform::GObjectPtr<GtkWidget> orb_;
  GtkWidget* rows_ = nullptr;  // owned by the panel
  std::vector<GtkWidget*> rowButtons_;
  bool rowsDesktopMode_ = false;
  OverlayHook hook_;
  bool touchOnOrb_ = false;
};

}  // namespace tirn::home
