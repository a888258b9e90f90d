/*
 * Builds the bottom bar and keeps its highlighted tab in step with the model. A click only tells
 * the model; the highlight moves when the model's notice runs update().
 */
#include "app/home/home_bottom_bar_view.h"

#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

namespace {

GtkWidget* tabLabel(const char* title, const char* icon) {
  GtkWidget* box = makeBox(GTK_ORIENTATION_VERTICAL, 3);
  gtk_box_append(GTK_BOX(box), makeSymbol(icon, 22));
  GtkWidget* label = makeLabel(title, {"tirn-caption2", "tirn-bold"}, {.wholeWords = true});
  gtk_label_set_xalign(GTK_LABEL(label), 0.5);
  gtk_box_append(GTK_BOX(box), label);
  return box;
}

}  // namespace

// Reads root_ before the move, since `view` is empty afterwards. The bar object is then kept with
// its root widget, so callers hold just the widget and the click handlers' `this` stays valid.
GtkWidget* HomeBottomBar::create(HomeModel& model) {
  auto view = std::unique_ptr<HomeBottomBar>(new HomeBottomBar(model));
  GtkWidget* root = view->root_;
  keepWithWidget(root, std::move(view));
  return root;
}

HomeBottomBar::HomeBottomBar(HomeModel& model) : model_(model) {
  root_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 8, {"tirn-bottom-bar"});
  gtk_box_set_homogeneous(GTK_BOX(root_), TRUE);
  gtk_widget_set_name(root_, "tirn-bottom-bar");
  gtk_box_append(GTK_BOX(root_), tabButton(kHomeTab, "Home", "house.fill"));
  gtk_box_append(GTK_BOX(root_), tabButton(kAppsTab, "Apps", "square.grid.2x2.fill"));
  gtk_box_append(GTK_BOX(root_), tabButton(kShieldTab, "Shield", "shield.lefthalf.filled"));
  // Made without tabButton(), so it is missing from tabs_ and update() never marks it selected: it
  // opens the browser and is no tab of the hub.
  GtkWidget* browser = makeButton(tabLabel(tr("Browser"), "safari.fill"), tr("Browser"), {"tirn-plain", "tirn-tab"},
                                  [this] { model_.browserButtonTapped(); });
  gtk_widget_set_name(browser, "tirn-tab-browser");
  gtk_widget_set_hexpand(browser, TRUE);
  gtk_box_append(GTK_BOX(root_), browser);
  // Subscribed once the buttons exist, as update() walks tabs_; the direct call then marks the
  // starting tab.
  subscription_ = model_.observe([this] { update(); });
  update();
}

GtkWidget* HomeBottomBar::tabButton(const char* id, const char* title, const char* icon) {
  std::string tab = id;
  GtkWidget* button =
      makeButton(tabLabel(title, icon), title, {"tirn-plain", "tirn-tab"}, [this, tab] { model_.selectTab(tab); });
  gtk_widget_set_name(button, ("tirn-tab-" + tab).c_str());
  gtk_widget_set_hexpand(button, TRUE);
  tabs_.emplace_back(tab, button);
  return button;
}

void HomeBottomBar::update() {
  for (auto& [id, button] : tabs_) {
    bool selected = model_.selectedTab() == id;
    setClass(button, "selected", selected);
    // Gives assistive tools the state that the CSS class shows to the eye.
    gtk_accessible_update_state(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
  }
}

}  // namespace tirn::home
