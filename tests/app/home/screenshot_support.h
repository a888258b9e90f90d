// Finding widgets in display tests by name, type and what is shown; with
// the screenshots and pixel probes of widget_snapshot_support.h.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/platform/widget_snapshot_support.h"

namespace tirn::testing {

// The first widget under `root` (itself included) whose name is `name`.
GtkWidget* findByName(GtkWidget* root, const std::string& name);
// Every widget under `root` whose name starts with `prefix`.
std::vector<GtkWidget*> findAllByPrefix(GtkWidget* root, const std::string& prefix);
// Every widget under `root` of `type`.
std::vector<GtkWidget*> findAllOfType(GtkWidget* root, GType type);
// Whether `widget` and all its ancestors are visible and it is mapped.
bool isShown(GtkWidget* widget);
// The widget's bounds in `root`'s coordinates.
graphene_rect_t boundsIn(GtkWidget* widget, GtkWidget* root);

}  // namespace tirn::testing
