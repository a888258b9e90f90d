// The persistent media layer's widgets: one player frame that holds the
// media platform's live web view full-screen, or as the 192 x 108 mini
// player in the lower trailing corner (the 320 x 180 page scaled by 0.6,
// so the page keeps its layout and state), with its button bar; and, in
// full-screen mode, the orb controls over it. It is put into the home
// frame's overlay and placed there by its model. The view is only ever
// re-framed, never reparented or reloaded, when the mode changes.
// Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>

#include "app/home/media_layer_model.h"
#include "app/home/orb_controls.h"
#include "app/home/overlay_hook.h"
#include "app/home/web_view_slot.h"
#include "platform/gobject_ptr.h"

namespace tirn::home {

class MediaLayerView {
 public:
  // Borrows all; they must outlive this.
  MediaLayerView(HomeModel& model, MediaLayerModel& layer, OrbPlacement& placement, MediaPool& pool);
  ~MediaLayerView();
  MediaLayerView(const MediaLayerView&) = delete;
  MediaLayerView& operator=(const MediaLayerView&) = delete;

  // Adds the player (and later the orb controls) to `overlay`.
  void attach(GtkOverlay* overlay);
  // Shows `view` (null: none) in the player and follows the models.
  void show(WebKitWebView* view);


 private:
  friend struct MediaLayerViewProbe;
  void refresh();
  void rebuildButtons();
  static void measureViewport(GtkWidget*, GtkOrientation, int, int*, int*, int*, int*);
  static void allocateViewport(GtkWidget* widget, int width, int height, int baseline);
  static gboolean onChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer self);
  static void onDragBegin(GtkGestureDrag* gesture, double x, double y, gpointer self);
  static void onDragUpdate(GtkGestureDrag* gesture, double x, double y, gpointer self);
  static void onDragEnd(GtkGestureDrag* gesture, double x, double y, gpointer self);

  HomeModel& model_;
  MediaLayerModel& layer_;
  OrbPlacement& placement_;
  MediaPool& pool_;
  platform::GObjectPtr<GtkWidget> player_;  // a GtkOverlay
  WebViewSlot viewport_;
  GtkWidget* buttonBar_ = nullptr;          // owned by the player
  GtkWidget* outline_ = nullptr;            // owned by the player
  std::vector<GtkWidget*> buttonWidgets_;
  std::unique_ptr<OrbControls> controls_;
  OverlayHook hook_;
  bool touchOnPlayer_ = false;
  Subscription modelChanged_;
  Subscription layerChanged_;
};

}  // namespace tirn::home
