#include "app/screens/load_indicator_view.h"

#include <memory>

#include "app/screens/load_indicator_model.h"
#include "app/screens/ui_helpers.h"

namespace tirn::screens {

LoadIndicatorOverlay* LoadIndicatorOverlay::create(const std::string& platformName,
                                                   platform::Published<double>& progress) {
  auto view = std::unique_ptr<LoadIndicatorOverlay>(new LoadIndicatorOverlay(platformName, progress));
  LoadIndicatorOverlay* raw = view.get();
  keepWithWidget(raw->root_, std::move(view));
  return raw;
}

LoadIndicatorOverlay::LoadIndicatorOverlay(const std::string& platformName, platform::Published<double>& progress) {
  root_ = gtk_overlay_new();
  gtk_widget_set_name(root_, "tirn-load-indicator");
  gtk_widget_set_can_target(root_, FALSE);
  gtk_widget_set_can_focus(root_, FALSE);

  // The bar: 3 high on the top edge, a violet gradient over the loaded part.
  bar_ = gtk_drawing_area_new();
  gtk_widget_set_name(bar_, "tirn-load-bar");
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(bar_), 3);
  gtk_widget_set_valign(bar_, GTK_ALIGN_START);
  gtk_widget_set_hexpand(bar_, TRUE);
  gtk_drawing_area_set_draw_func(
      GTK_DRAWING_AREA(bar_),
      [](GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
        double w = width * static_cast<LoadIndicatorOverlay*>(data)->fraction_;
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.52, 0.22, 0.96);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.82, 0.45, 1.00);
        cairo_rectangle(cr, 0, 0, w, height);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
      },
      this, nullptr);
  GtkWidget* area = makeBox(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_hexpand(area, TRUE);
  gtk_widget_set_vexpand(area, TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(root_), area);
  gtk_overlay_add_overlay(GTK_OVERLAY(root_), bar_);

  capsule_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 8, {"tirn-load-capsule"});
  gtk_widget_set_name(capsule_, "tirn-load-capsule");
  gtk_widget_set_halign(capsule_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(capsule_, GTK_ALIGN_CENTER);
  GtkWidget* spinner = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(spinner));
  gtk_widget_set_size_request(spinner, 14, 14);
  gtk_box_append(GTK_BOX(capsule_), spinner);
  GtkWidget* label = makeLabel(openingText(platformName), {"tirn-caption", "tirn-semibold", "tirn-white"});
  gtk_widget_set_name(label, "tirn-load-text");
  gtk_box_append(GTK_BOX(capsule_), label);
  gtk_overlay_add_overlay(GTK_OVERLAY(root_), capsule_);

  subscription_ = progress.observe([this](double value) { update(value); });
  update(progress.get());
}

void LoadIndicatorOverlay::update(double progress) {
  LoadIndicatorLook look = loadIndicatorLook(progress);
  fraction_ = look.barFraction;
  gtk_widget_set_visible(bar_, look.barVisible);
  gtk_widget_queue_draw(bar_);
  gtk_widget_set_visible(capsule_, look.capsuleVisible);
}

}  // namespace tirn::screens
