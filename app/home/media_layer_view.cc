#include "app/home/media_layer_view.h"

#include <cmath>

#include "app/home/workspace_style.h"
#include "platform/web_view.h"

namespace tirn::home {
namespace {

bool pointIn(GtkWidget* widget, GtkWidget* reference, double x, double y) {
  graphene_rect_t bounds;
  return gtk_widget_get_visible(widget) && gtk_widget_compute_bounds(widget, reference, &bounds) &&
         [&] {
    graphene_point_t point = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    return graphene_rect_contains_point(&bounds, &point);
  }();
}

}  // namespace

MediaLayerView::MediaLayerView(HomeModel& model, MediaLayerModel& layer, OrbPlacement& placement, MediaPool& pool)
    : model_(model), layer_(layer), placement_(placement), pool_(pool) {
  player_ = platform::GObjectPtr<GtkWidget>::retain(gtk_overlay_new());
  gtk_widget_add_css_class(player_.get(), "media-player");
  gtk_widget_set_overflow(player_.get(), GTK_OVERFLOW_HIDDEN);
  viewport_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_layout_manager(viewport_, gtk_custom_layout_new(nullptr, measureViewport, allocateViewport));
  gtk_widget_set_overflow(viewport_, GTK_OVERFLOW_HIDDEN);
  gtk_overlay_set_child(GTK_OVERLAY(player_.get()), viewport_);
  buttonBar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  gtk_widget_set_halign(buttonBar_, GTK_ALIGN_END);
  gtk_widget_set_valign(buttonBar_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(buttonBar_, 6);
  gtk_widget_set_margin_end(buttonBar_, 6);
  // The outline lies over the page (a border would take from its room).
  outline_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_add_css_class(outline_, "mini-outline");
  gtk_widget_set_can_target(outline_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(player_.get()), outline_);
  gtk_overlay_add_overlay(GTK_OVERLAY(player_.get()), buttonBar_);
  rebuildButtons();
  modelChanged_ = model_.observe([this] { refresh(); });
  layerChanged_ = layer_.observe([this] { refresh(); });
}

MediaLayerView::~MediaLayerView() {
  modelChanged_.cancel();
  layerChanged_.cancel();
  controls_.reset();
  if (view_ && gtk_widget_get_parent(GTK_WIDGET(view_.get())) == viewport_) gtk_widget_unparent(GTK_WIDGET(view_.get()));
  if (overlay_) {
    g_signal_handler_disconnect(overlay_, positionHandler_);
    gtk_widget_remove_controller(GTK_WIDGET(overlay_), GTK_EVENT_CONTROLLER(drag_));
    if (gtk_widget_get_parent(player_.get()) == GTK_WIDGET(overlay_)) gtk_overlay_remove_overlay(overlay_, player_.get());
  }
}

void MediaLayerView::rebuildButtons() {
  while (GtkWidget* child = gtk_widget_get_first_child(buttonBar_)) gtk_box_remove(GTK_BOX(buttonBar_), child);
  buttonWidgets_.clear();
  for (const MiniPlayerButton& button : layer_.buttons()) {
    GtkWidget* widget = iconButton(symbolImage(button.symbol, 11), button.accessibleName.c_str(), "mini-button");
    if (button.accent) gtk_widget_add_css_class(widget, "accent");
    g_object_set_data(G_OBJECT(widget), "tirn-action", GINT_TO_POINTER(static_cast<int>(button.action) + 1));
    g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkButton* clicked, MediaLayerView* self) {
                       auto action = static_cast<MiniPlayerAction>(
                           GPOINTER_TO_INT(g_object_get_data(G_OBJECT(clicked), "tirn-action")) - 1);
                       self->layer_.press(action);
                     }),
                     this);
    gtk_box_append(GTK_BOX(buttonBar_), widget);
    buttonWidgets_.push_back(widget);
  }
}

void MediaLayerView::attach(GtkOverlay* overlay) {
  overlay_ = overlay;
  gtk_overlay_add_overlay(overlay, player_.get());
  positionHandler_ = g_signal_connect(overlay, "get-child-position", G_CALLBACK(onChildPosition), this);
  drag_ = gtk_gesture_drag_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(drag_), GTK_PHASE_CAPTURE);
  g_signal_connect(drag_, "drag-begin", G_CALLBACK(onDragBegin), this);
  g_signal_connect(drag_, "drag-update", G_CALLBACK(onDragUpdate), this);
  g_signal_connect(drag_, "drag-end", G_CALLBACK(onDragEnd), this);
  gtk_widget_add_controller(GTK_WIDGET(overlay), GTK_EVENT_CONTROLLER(drag_));
  refresh();
}

void MediaLayerView::show(WebKitWebView* view) {
  if (view != view_.get() || (view && gtk_widget_get_parent(GTK_WIDGET(view)) != viewport_)) {
    if (view_ && gtk_widget_get_parent(GTK_WIDGET(view_.get())) == viewport_) gtk_widget_unparent(GTK_WIDGET(view_.get()));
    view_ = view ? platform::WebViewPtr::retain(view) : platform::WebViewPtr();
    if (view) {
      // One place at a time: take the view from wherever it was.
      platform::detachFromParent(GTK_WIDGET(view));
      gtk_widget_set_parent(GTK_WIDGET(view), viewport_);
    }
  }
  refresh();
}

void MediaLayerView::refresh() {
  if (!overlay_) return;
  std::optional<TirnPlatform> held = layer_.platform();
  const bool mini = layer_.isMini();
  const bool full = layer_.isFullScreen();
  gtk_widget_set_visible(player_.get(), held.has_value() && static_cast<bool>(view_));
  if (mini) {
    gtk_widget_add_css_class(player_.get(), "mini");
  } else {
    gtk_widget_remove_css_class(player_.get(), "mini");
  }
  gtk_widget_set_visible(buttonBar_, mini);
  gtk_widget_set_visible(outline_, mini);
  // In the mini player the page takes no touches: a tap expands, a drag
  // moves it.
  if (view_) gtk_widget_set_can_target(GTK_WIDGET(view_.get()), full);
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
      controls_->attach(overlay_);
      // Right over the player, under whatever the frame lays on top (the
      // server screens, the sheets).
      GtkWidget* below = player_.get();
      for (GtkWidget* layer : {controls_->backdrop(), controls_->panel(), controls_->orb()}) {
        gtk_widget_insert_after(layer, GTK_WIDGET(overlay_), below);
        below = layer;
      }
    }
    controls_->refresh();
  } else {
    controls_.reset();
  }
  gtk_widget_queue_allocate(viewport_);
  gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
}

void MediaLayerView::measureViewport(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int*, int*) {
  *minimum = 0;
  *natural = 0;
}

void MediaLayerView::allocateViewport(GtkWidget* widget, int width, int height, int baseline) {
  GtkWidget* child = gtk_widget_get_first_child(widget);
  if (!child) return;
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
  if (child != self->player_.get()) return FALSE;
  const int width = gtk_widget_get_width(GTK_WIDGET(overlay));
  const int height = gtk_widget_get_height(GTK_WIDGET(overlay));
  if (!self->layer_.isMini()) {
    *allocation = {0, 0, width, height};
    return TRUE;
  }
  Frame frame = self->layer_.miniFrame(width, height);
  *allocation = {static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                 static_cast<int>(frame.width), static_cast<int>(frame.height)};
  return TRUE;
}

void MediaLayerView::onDragBegin(GtkGestureDrag* gesture, double x, double y, gpointer data) {
  auto* self = static_cast<MediaLayerView*>(data);
  GtkWidget* overlay = GTK_WIDGET(self->overlay_);
  self->touchOnPlayer_ = self->layer_.isMini() && pointIn(self->player_.get(), overlay, x, y) &&
                         !pointIn(self->buttonBar_, overlay, x, y);
  if (!self->touchOnPlayer_) {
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
  gtk_widget_queue_allocate(GTK_WIDGET(self->overlay_));
}

void MediaLayerView::onDragEnd(GtkGestureDrag*, double x, double y, gpointer data) {
  auto* self = static_cast<MediaLayerView*>(data);
  if (!self->touchOnPlayer_) return;
  self->touchOnPlayer_ = false;
  self->layer_.touchEnded({x, y});
  if (self->overlay_) gtk_widget_queue_allocate(GTK_WIDGET(self->overlay_));
}

}  // namespace tirn::home
