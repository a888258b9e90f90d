/*
 * Lays the player over the frame and updates it from the layer model. refresh() sets visibility,
 * style, buttons and orb controls; it runs on changes of either model, on show() and on attach(),
 * and returns at once while there is no overlay. Geometry is separate: refresh() queues an
 * allocation, during which onChildPosition() places the player and allocateViewport() fits the
 * page into it. Drags on the overlay go to the layer model, whose offset comes back through
 * miniFrame() at the next allocation.
 */
#include "app/home/media_layer_view.h"

#include <cmath>

#include "app/home/workspace_style.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {
MediaLayerView::MediaLayerView(HomeModel& model, MediaLayerModel& layer, OrbPlacement& placement, MediaPool& pool)
    : model_(model), layer_(layer), placement_(placement), pool_(pool) {
  player_ = platform::GObjectPtr<GtkWidget>::retain(gtk_overlay_new());
  gtk_widget_add_css_class(player_.get(), "media-player");
  gtk_widget_set_overflow(player_.get(), GTK_OVERFLOW_HIDDEN);
  GtkWidget* viewport = viewport_.widget();
  gtk_widget_set_layout_manager(viewport, gtk_custom_layout_new(nullptr, measureViewport, allocateViewport));
  gtk_widget_set_overflow(viewport, GTK_OVERFLOW_HIDDEN);
  gtk_overlay_set_child(GTK_OVERLAY(player_.get()), viewport);
  buttonBar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  gtk_widget_set_halign(buttonBar_, GTK_ALIGN_END);
  gtk_widget_set_valign(buttonBar_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(buttonBar_, 6);
  gtk_widget_set_margin_end(buttonBar_, 6);
  // The outline lies over the page (a border would take from its room).
  outline_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(outline_, "mini-outline");
  // The outline covers the whole player, so it must let pointer events through.
  gtk_widget_set_can_target(outline_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(player_.get()), outline_);
  // Added after the outline, so the buttons lie above it.
  gtk_overlay_add_overlay(GTK_OVERLAY(player_.get()), buttonBar_);
  rebuildButtons();
  modelChanged_ = model_.observe([this] { refresh(); });
  layerChanged_ = layer_.observe([this] { refresh(); });
}

MediaLayerView::~MediaLayerView() {
  modelChanged_.cancel();
  layerChanged_.cancel();
  // The orb controls were attached to the same overlay, so they go before the hook lets go of it.
  controls_.reset();
  if (GtkOverlay* overlay = hook_.overlay()) {
    hook_.detach();
    // The player may have left the overlay already, and GTK expects a widget removed this way to
    // be its child.
    if (gtk_widget_get_parent(player_.get()) == GTK_WIDGET(overlay)) gtk_overlay_remove_overlay(overlay, player_.get());
  }
}

void MediaLayerView::rebuildButtons() {
  while (GtkWidget* child = gtk_widget_get_first_child(buttonBar_)) gtk_box_remove(GTK_BOX(buttonBar_), child);
  buttonWidgets_.clear();
  for (const MiniPlayerButton& button : layer_.buttons()) {
    GtkWidget* widget =
        iconButton(screens::makeSymbol(button.symbol, 11), button.accessibleName.c_str(), "mini-button");
    if (button.accent) gtk_widget_add_css_class(widget, "accent");
    // The action is copied into the callback because `button` is an element of a temporary list.
    screens::onClicked(widget, [this, action = button.action] { layer_.press(action); });
    gtk_box_append(GTK_BOX(buttonBar_), widget);
    buttonWidgets_.push_back(widget);
  }
}

void MediaLayerView::attach(GtkOverlay* overlay) {
  gtk_overlay_add_overlay(overlay, player_.get());
  hook_.attach(overlay, {onChildPosition, onDragBegin, onDragUpdate, onDragEnd}, this);
  refresh();
}

void MediaLayerView::show(WebKitWebView* view) {
  viewport_.show(view);
  refresh();
}

void MediaLayerView::refresh() {
  GtkOverlay* overlay = hook_.overlay();
  if (!overlay) return;
  std::optional<TirnPlatform> held = layer_.platform();
  const bool mini = layer_.isMini();
  const bool full = layer_.isFullScreen();
  WebKitWebView* view = viewport_.view();
  gtk_widget_set_visible(player_.get(), held.has_value() && view != nullptr);
  if (mini) {
    gtk_widget_add_css_class(player_.get(), "mini");
  } else {
    gtk_widget_remove_css_class(player_.get(), "mini");
  }
  gtk_widget_set_visible(buttonBar_, mini);
  gtk_widget_set_visible(outline_, mini);
  // In the mini player the page takes no touches: a tap expands, a drag
  // moves it.
  if (view) gtk_widget_set_can_target(GTK_WIDGET(view), full);
  // The first button's name tells whether the row is stale: after a pause it still reads Pause
  // while the model wants Play. Otherwise the widgets are kept.
  if (!layer_.buttons().empty() && !buttonWidgets_.empty()) {
    GtkWidget* first = buttonWidgets_.front();
    const MiniPlayerButton want = layer_.buttons().front();
    const char* have = gtk_widget_get_tooltip_text(first);
    if (!have || want.accessibleName != have) rebuildButtons();
  }
  // The orb controls over the full-screen player, for its platform.
  if (full && held) {
    if (!controls_ || controls_->platform().id != held->id) {
      controls_.reset();
      controls_ = std::make_unique<OrbControls>(model_, placement_, pool_, *held);
      controls_->attach(overlay);
      // Right over the player, under whatever the frame lays on top (the
      // server screens, the sheets).
      GtkWidget* below = player_.get();
      for (GtkWidget* layer : {controls_->backdrop(), controls_->panel(), controls_->orb()}) {
        // Inserting each layer after the one before gives player, backdrop, panel, orb from bottom
        // to top.
        gtk_widget_insert_after(layer, GTK_WIDGET(overlay), below);
        below = layer;
      }
    }
    controls_->refresh();
  } else {
    controls_.reset();
  }
  // A changed mode or offset alone does not make GTK allocate again, so both levels are asked to.
  gtk_widget_queue_allocate(viewport_.widget());
  gtk_widget_queue_allocate(GTK_WIDGET(overlay));
}

// Asks for no room, so the page's own size cannot keep the player from shrinking to the mini
// frame.
void MediaLayerView::measureViewport(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
  *minimum = 0;
  *natural = 0;
}

void MediaLayerView::allocateViewport(GtkWidget* widget, int width, int height, int baseline) {
  GtkWidget* child = gtk_widget_get_first_child(widget);
  if (!child) return;
  // The size given, not the mode, selects the scaled layout: 320 x 180 at 0.6 covers 192 x 108.
  if (width <= kMiniWidth + 0.5 && height <= kMiniHeight + 0.5) {
    // The page keeps a 320 x 180 layout, drawn at 0.6.
    gtk_widget_allocate(child, static_cast<int>(kMiniContentWidth), static_cast<int>(kMiniContentHeight), baseline,
                        gsk_transform_scale(nullptr, static_cast<float>(kMiniScale), static_cast<float>(kMiniScale)));
    return;
  }
  gtk_widget_allocate(child, width, height, baseline, nullptr);
}

gboolean MediaLayerView::onChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<MediaLayerView*>(data);
  // FALSE leaves the other overlay children to other handlers or GTK's default placement.
  if (child != self->player_.get()) return FALSE;
  const int width = gtk_widget_get_width(GTK_WIDGET(overlay));
  const int height = gtk_widget_get_height(GTK_WIDGET(overlay));
  if (!self->layer_.isMini()) {
    *allocation = {0, 0, width, height};
    return TRUE;
  }
  // The position is rounded and the size converted apart from it, so going from x 100.4 to 100.6
  // moves the player from 100 to 101 but keeps its width.
  Frame frame = self->layer_.miniFrame(width, height);
  *allocation = {static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                 static_cast<int>(frame.width), static_cast<int>(frame.height)};
  return TRUE;
}

void MediaLayerView::onDragBegin(GtkGestureDrag* gesture, double x, double y, gpointer data) {
  auto* self = static_cast<MediaLayerView*>(data);
  GtkWidget* overlay = GTK_WIDGET(self->hook_.overlay());
  // A press on the button bar is left out, so that the button gets it.
  self->touchOnPlayer_ = self->layer_.isMini() && widgetContains(self->player_.get(), overlay, x, y) &&
                         !widgetContains(self->buttonBar_, overlay, x, y);
  if (!self->touchOnPlayer_) {
    // Denied, the touch stays with the other widgets; claimed, it is taken from them.
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
  self->layer_.touchBegan();
}

void MediaLayerView::onDragUpdate(GtkGestureDrag*, double x, double y, gpointer data) {
  auto* self = static_cast<MediaLayerView*>(data);
  if (!self->touchOnPlayer_) return;
  self->layer_.touchMoved({x, y});
  // touchMoved() tells no observers, so the new position is put into effect from here.
  gtk_widget_queue_allocate(GTK_WIDGET(self->hook_.overlay()));
}

void MediaLayerView::onDragEnd(GtkGestureDrag*, double x, double y, gpointer data) {
  auto* self = static_cast<MediaLayerView*>(data);
  if (!self->touchOnPlayer_) return;
  self->touchOnPlayer_ = false;
  self->layer_.touchEnded({x, y});
  // The overlay is looked up anew, as touchEnded() may have expanded the player and run observers.
  if (GtkOverlay* overlay = self->hook_.overlay()) gtk_widget_queue_allocate(GTK_WIDGET(overlay));
}

}  // namespace tirn::home
