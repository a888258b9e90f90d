/*
 * Builds the overlay's widgets once and afterwards only switches their visibility as the load
 * moves on. The constructor subscribes to the progress and applies its current value; from then on
 * each observed value goes through update(), which asks loadIndicatorLook() what to show. The view
 * is handed to its root widget to keep, while the progress is only borrowed.
 */
#include "app/screens/load_indicator_view.h"

#include <memory>

#include "app/screens/load_indicator_model.h"
#include "app/screens/ui_helpers.h"

namespace tirn::screens {

LoadIndicatorOverlay* LoadIndicatorOverlay::create(const std::string& platformName,
                                                   platform::Published<double>& progress) {
  auto view = std::unique_ptr<LoadIndicatorOverlay>(new LoadIndicatorOverlay(platformName, progress));
  // The pointer is taken before the move, which leaves `view` empty; reading root_ through it also
  // makes the order in which the arguments are evaluated irrelevant.
  LoadIndicatorOverlay* raw = view.get();
  keepWithWidget(raw->root_, std::move(view));
  return raw;
}

LoadIndicatorOverlay::LoadIndicatorOverlay(const std::string& platformName, platform::Published<double>& progress) {
  root_ = gtk_overlay_new();
  gtk_widget_set_name(root_, "tirn-load-indicator");
  // In GTK 4 this covers the children too, so clicks on the bar or the capsule reach the page
  // below.
  gtk_widget_set_can_target(root_, FALSE);
  gtk_widget_set_can_focus(root_, FALSE);

  // The bar on the top edge; in this overlay it is hidden outright while it
  // does not show.
  bar_ = std::make_unique<runtime::WebLoadProgressBar>(progress);
  gtk_widget_set_name(bar_->widget(), "tirn-load-bar");
  // The overlay is measured by its main child, so this empty expanding box makes it fill the space
  // while the bar and the capsule float above.
  GtkWidget* area = makeBox(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_hexpand(area, TRUE);
  gtk_widget_set_vexpand(area, TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(root_), area);
  gtk_overlay_add_overlay(GTK_OVERLAY(root_), bar_->widget());

  capsule_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 8, {"tirn-load-capsule"});
  gtk_widget_set_name(capsule_, "tirn-load-capsule");
  gtk_widget_set_halign(capsule_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(capsule_, GTK_ALIGN_CENTER);
  GtkWidget* spinner = gtk_spinner_new();
  gtk_spinner_start(GTK_SPINNER(spinner));
  gtk_widget_set_size_request(spinner, 14, 14);
  gtk_box_append(GTK_BOX(capsule_), spinner);
  GtkWidget* label =
      makeLabel(openingText(platformName), {"tirn-caption", "tirn-semibold", "tirn-white"}, {.wholeWords = true});
  gtk_widget_set_name(label, "tirn-load-text");
  gtk_box_append(GTK_BOX(capsule_), label);
  gtk_overlay_add_overlay(GTK_OVERLAY(root_), capsule_);

  // The callback uses bar_ and capsule_, so it is registered only once both exist.
  subscription_ = progress.observe([this](double value) { update(value); });
  update(progress.get());
}

void LoadIndicatorOverlay::update(double progress) {
  LoadIndicatorLook look = loadIndicatorLook(progress);
  // The bar draws its fill on its own.
  gtk_widget_set_visible(bar_->widget(), look.barVisible);
  gtk_widget_set_visible(capsule_, look.capsuleVisible);
}

}  // namespace tirn::screens
