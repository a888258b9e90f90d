/*
 * Ties one signal handler and one drag gesture to an overlay for as long as a control is attached.
 * Both are added and removed together, and a null overlay_ marks the detached state, which makes
 * repeated detach() calls harmless.
 */
#include "app/home/overlay_hook.h"

namespace tirn::home {

void OverlayHook::attach(GtkOverlay* overlay, const Handlers& handlers, gpointer data) {
  detach();
  overlay_ = overlay;
  placeHandler_ = g_signal_connect(overlay, "get-child-position", G_CALLBACK(handlers.place), data);
  drag_ = gtk_gesture_drag_new();
  // Capture runs from the outer widget inwards, so the overlay sees a touch before the button
  // under it does.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drag_), GTK_PHASE_CAPTURE);
  g_signal_connect(drag_, "drag-begin", G_CALLBACK(handlers.dragBegin), data);
  g_signal_connect(drag_, "drag-update", G_CALLBACK(handlers.dragUpdate), data);
  g_signal_connect(drag_, "drag-end", G_CALLBACK(handlers.dragEnd), data);
  gtk_widget_add_controller(GTK_WIDGET(overlay), GTK_EVENT_CONTROLLER(drag_));
}

void OverlayHook::detach() {
  if (!overlay_) return;
  g_signal_handler_disconnect(overlay_, placeHandler_);
  // The overlay owns the gesture, so removing it may free it; drag_ is cleared next.
  gtk_widget_remove_controller(GTK_WIDGET(overlay_), GTK_EVENT_CONTROLLER(drag_));
  drag_ = nullptr;
  placeHandler_ = 0;
  overlay_ = nullptr;
}

bool widgetContains(GtkWidget* widget, GtkWidget* reference, double x, double y) {
  graphene_rect_t bounds;
  // A hidden widget is never hit, and neither is one whose bounds cannot be expressed in the
  // reference's coordinates.
  if (!gtk_widget_get_visible(widget) || !gtk_widget_compute_bounds(widget, reference, &bounds)) return false;
  graphene_point_t point = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  return graphene_rect_contains_point(&bounds, &point);
}

}  // namespace tirn::home
