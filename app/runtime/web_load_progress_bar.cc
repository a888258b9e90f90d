/*
 * Paints load progress into a GTK drawing area. Each published change reaches follow(), which sets
 * visibility and asks for a redraw; draw() then reads the value again. Both use progressBarFill(),
 * so they agree on when the bar shows.
 */
#include "app/runtime/web_load_progress_bar.h"

#include <algorithm>

#include "app/runtime/localized.h"
#include "platform/web_view.h"

namespace tirn::runtime {

std::optional<double> progressBarFill(double progress) {
  // Written as a negation so that NaN, which fails both comparisons, also hides the bar.
  if (!(progress > 0.01 && progress < 0.99)) return std::nullopt;
  return std::min(1.0, std::max(progress, 0.08));
}

WebLoadProgressBar::WebLoadProgressBar(platform::Published<double>& progress)
    : progress_(progress),
      area_(GTK_WIDGET(g_object_ref_sink(
          g_object_new(GTK_TYPE_DRAWING_AREA, "accessible-role", GTK_ACCESSIBLE_ROLE_PROGRESS_BAR, nullptr)))) {
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_valign(area_, GTK_ALIGN_START);
  gtk_widget_set_size_request(area_, -1, kHeight);
  gtk_widget_set_can_target(area_, FALSE);
  // The arguments are variadic: the values must be doubles (0.0, not 0), and -1 ends the list.
  gtk_accessible_update_property(GTK_ACCESSIBLE(area_), GTK_ACCESSIBLE_PROPERTY_LABEL, tr("Loading"),
                                 GTK_ACCESSIBLE_PROPERTY_VALUE_MIN, 0.0, GTK_ACCESSIBLE_PROPERTY_VALUE_MAX, 1.0, -1);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), draw, this, nullptr);
  subscription_ = progress_.observe([this](const double& progress) { follow(progress); });
  follow(progress_.get());
}

WebLoadProgressBar::~WebLoadProgressBar() {
  // Both callbacks hold a raw `this`, so they are disconnected first; the widget may outlive the
  // bar if someone else holds a reference.
  subscription_.cancel();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), nullptr, nullptr, nullptr);
  platform::detachFromParent(area_);
  g_object_unref(area_);
}

void WebLoadProgressBar::follow(double progress) {
  std::optional<double> fill = progressBarFill(progress);
  // Hidden rather than removed: the bar keeps its place above the page.
  gtk_widget_set_opacity(area_, fill ? 1.0 : 0.0);
  // Reports the real progress, not the padded fill: at 0.03 the strip covers 8 %, but 0.03 is
  // announced.
  if (fill) gtk_accessible_update_property(GTK_ACCESSIBLE(area_), GTK_ACCESSIBLE_PROPERTY_VALUE_NOW, progress, -1);
  gtk_widget_queue_draw(area_);
}

void WebLoadProgressBar::draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* self = static_cast<WebLoadProgressBar*>(data);
  std::optional<double> fill = progressBarFill(self->progress_.get());
  if (!fill) return;
  double filled = width * *fill;
  const bool rtl = gtk_widget_get_direction(self->area_) == GTK_TEXT_DIR_RTL;
  double start = rtl ? width : 0.0;
  double end = rtl ? width - filled : filled;
  cairo_pattern_t* gradient = cairo_pattern_create_linear(start, 0, end, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0.0, 0.52, 0.22, 0.96);
  cairo_pattern_add_color_stop_rgb(gradient, 1.0, 0.82, 0.45, 1.0);
  // At width 400 and progress 0.5, the strip spans 0 to 200, or 200 to 400 when right-to-left.
  cairo_rectangle(cr, std::min(start, end), 0, filled, height);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  // The context holds its own reference to the gradient; this drops ours.
  cairo_pattern_destroy(gradient);
}

}  // namespace tirn::runtime
