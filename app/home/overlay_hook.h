// How a floating control joins a GtkOverlay it does not own: the overlay's
// get-child-position signal places the control's children, and a drag
// watched on the overlay in the capture phase moves them, so the drag's
// offsets are measured in a frame that does not move with the control.
// detach() (or the destructor) takes both off the overlay again; the
// control's children are the control's to remove. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace tirn::home {

class OverlayHook {
 public:
  using PlaceFunc = gboolean (*)(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer data);
  using DragFunc = void (*)(GtkGestureDrag* gesture, double x, double y, gpointer data);
  struct Handlers {
    PlaceFunc place;
    DragFunc dragBegin;
    DragFunc dragUpdate;
    DragFunc dragEnd;
  };

  OverlayHook() = default;
  ~OverlayHook() { detach(); }
  OverlayHook(const OverlayHook&) = delete;
  OverlayHook& operator=(const OverlayHook&) = delete;

  // Connects `handlers` (called with `data`) to `overlay`, which must
  // outlive the hook or be detached first; a hook on another overlay is
  // detached first.
  void attach(GtkOverlay* overlay, const Handlers& handlers, gpointer data);
  void detach();

  // Null while detached.
  GtkOverlay* overlay() const { return overlay_; }
  GtkGesture* drag() const { return drag_; }

 private:
  GtkOverlay* overlay_ = nullptr;
  GtkGesture* drag_ = nullptr;  // owned by the overlay while attached
  gulong placeHandler_ = 0;
};

// Whether `widget` is visible and covers the point (x, y) of `reference`'s
// coordinates.
bool widgetContains(GtkWidget* widget, GtkWidget* reference, double x, double y);

}  // namespace tirn::home
