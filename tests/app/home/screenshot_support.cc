/*
 * Walks a GTK widget tree depth first, parents before children, and hands each widget to a
 * callback; the three finders are filters over that one walk, so their results come in tree order.
 * The remaining helpers ask GTK about a single widget's visibility and position, and a failed
 * bounds computation gives an all-zero rectangle.
 */
#include "tests/app/home/screenshot_support.h"

#include <functional>

namespace tirn::testing {

namespace {
void walk(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
  visit(widget);
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    walk(child, visit);
  }
}
}  // namespace

GtkWidget* findByName(GtkWidget* root, const std::string& name) {
  GtkWidget* found = nullptr;
  walk(root, [&](GtkWidget* widget) {
    // The walk can't stop early, so this test keeps the first match when later widgets share the
    // name.
    if (!found && name == gtk_widget_get_name(widget)) found = widget;
  });
  return found;
}

std::vector<GtkWidget*> findAllByPrefix(GtkWidget* root, const std::string& prefix) {
  std::vector<GtkWidget*> found;
  walk(root, [&](GtkWidget* widget) {
    if (std::string(gtk_widget_get_name(widget)).rfind(prefix, 0) == 0) found.push_back(widget);
  });
  return found;
}

std::vector<GtkWidget*> findAllOfType(GtkWidget* root, GType type) {
  std::vector<GtkWidget*> found;
  walk(root, [&](GtkWidget* widget) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found.push_back(widget);
  });
  return found;
}

bool isShown(GtkWidget* widget) { return gtk_widget_is_visible(widget) && gtk_widget_get_mapped(widget); }

graphene_rect_t boundsIn(GtkWidget* widget, GtkWidget* root) {
  graphene_rect_t bounds{};
  if (!gtk_widget_compute_bounds(widget, root, &bounds)) bounds = GRAPHENE_RECT_INIT(0, 0, 0, 0);
  return bounds;
}

}  // namespace tirn::testing
