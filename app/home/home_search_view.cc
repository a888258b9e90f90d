/*
 * Builds the hub's search field and its row of category chips, both kept in step with the home
 * model. Input goes to the model as an operation, and the model's change notice comes back to
 * update(), which brings the widgets in line with the model's state. Each create() hands its view
 * object over to the root widget, so callers deal with the widget alone.
 */
#include "app/home/home_search_view.h"

#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

GtkWidget* HomeSearchBar::create(HomeModel& model) {
  auto view = std::unique_ptr<HomeSearchBar>(new HomeSearchBar(model));
  // The root is read before the move, since view is null afterwards.
  GtkWidget* root = view->root_;
  keepWithWidget(root, std::move(view));
  return root;
}

HomeSearchBar::HomeSearchBar(HomeModel& model) : model_(model) {
  root_ = makeBox(GTK_ORIENTATION_HORIZONTAL, 10, {"tirn-search"});
  GtkWidget* glass = makeSymbol("magnifyingglass", 16, {"tirn-gray"});
  gtk_box_append(GTK_BOX(root_), glass);

  entry_ = gtk_text_new();
  gtk_widget_set_name(entry_, "tirn-search-field");
  addClasses(entry_, {"tirn-search-field"});
  gtk_text_set_placeholder_text(GTK_TEXT(entry_), tr("Search apps, web, or enter URL..."));
  gtk_text_set_input_hints(GTK_TEXT(entry_), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_LOWERCASE));
  gtk_text_set_activates_default(GTK_TEXT(entry_), FALSE);
  gtk_widget_set_hexpand(entry_, TRUE);
  gtk_widget_set_valign(entry_, GTK_ALIGN_CENTER);
  setAccessibleName(entry_, tr("Search apps, web, or enter URL..."));
  g_signal_connect(entry_, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer data) {
                     auto* self = static_cast<HomeSearchBar*>(data);
                     // Text written by update() also emits "changed". The flag keeps it from being
                     // sent back to the model as if the user had typed it.
                     if (self->updating_) return;
                     self->model_.setQuickInput(gtk_editable_get_text(editable));
                   }),
                   this);
  g_signal_connect(entry_, "activate", G_CALLBACK(+[](GtkText*, gpointer data) {
                     static_cast<HomeSearchBar*>(data)->model_.launchQuickQuery();
                   }),
                   this);
  gtk_box_append(GTK_BOX(root_), entry_);

  GtkWidget* go = makeBox(GTK_ORIENTATION_HORIZONTAL, 0, {"tirn-go"});
  GtkWidget* goIcon = makeSymbol("magnifyingglass", 15);
  gtk_widget_set_hexpand(goIcon, TRUE);
  gtk_widget_set_halign(goIcon, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(go), goIcon);
  GtkWidget* goButton = makeButton(go, tr("Go"), {"tirn-plain"}, [this] { model_.launchQuickQuery(); });
  gtk_widget_set_name(goButton, "tirn-go");
  gtk_widget_set_hexpand(goButton, FALSE);  // a 36-point circle; the field takes the spare width
  gtk_widget_set_valign(goButton, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(root_), goButton);

  subscription_ = model_.observe([this] { update(); });
  // Shows the text the model already holds, as the bar may be built after a query was entered.
  update();
}

void HomeSearchBar::update() {
  const std::string& text = model_.quickInput();
  // Typing "ma" sets the model's text, and the notice that follows finds the field already equal
  // and leaves it alone. Rewriting it on every notice would disturb the cursor while the user
  // types. The field is written only when the model's text differs from it, for example when the
  // model changed the text itself.
  if (text != gtk_editable_get_text(GTK_EDITABLE(entry_))) {
    updating_ = true;
    gtk_editable_set_text(GTK_EDITABLE(entry_), text.c_str());
    updating_ = false;
  }
}

GtkWidget* HomeCategoryChips::create(HomeModel& model) {
  auto view = std::unique_ptr<HomeCategoryChips>(new HomeCategoryChips(model));
  GtkWidget* root = view->root_;
  keepWithWidget(root, std::move(view));
  return root;
}

HomeCategoryChips::HomeCategoryChips(HomeModel& model) : model_(model) {
  root_ = gtk_scrolled_window_new();
  addClasses(root_, {"tirn-scroll"});
  // The row scrolls sideways without showing a scrollbar. Vertically it does not scroll, so the
  // chips' own height decides the height of the view.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(root_), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(root_), TRUE);
  GtkWidget* row = makeBox(GTK_ORIENTATION_HORIZONTAL, 10);
  for (const std::string& category : model_.categories()) {
    GtkWidget* label = makeLabel(category, {"tirn-caption", "tirn-bold"}, {.wholeWords = true});
    // The category is captured by value, so the click handler does not depend on the loop's
    // reference.
    GtkWidget* chip =
        makeButton(label, category, {"tirn-plain", "tirn-chip"}, [this, category] { model_.selectCategory(category); });
    gtk_widget_set_name(chip, ("tirn-chip-" + category).c_str());
    gtk_box_append(GTK_BOX(row), chip);
    // The chip pointers are not owned here; the row holds the widgets, and the list lets update()
    // find each one by its category.
    chips_.emplace_back(category, chip);
  }
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(root_), row);
  subscription_ = model_.observe([this] { update(); });
  update();
}

void HomeCategoryChips::update() {
  for (auto& [category, chip] : chips_) {
    // Every chip is set on each notice, so the one chosen before loses its mark in the same pass
    // that marks the new one. The accessible state follows the style class, so screen readers hear
    // the same selection; the -1 ends GTK's argument list.
    bool selected = model_.selectedCategory() == category;
    setClass(chip, "selected", selected);
    gtk_accessible_update_state(GTK_ACCESSIBLE(chip), GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
  }
}

}  // namespace tirn::home
