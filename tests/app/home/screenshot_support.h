// Screenshots and pixel probes of widgets in display tests
// (widget_snapshot_support.h), and finding widgets by name.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/platform/widget_snapshot_support.h"

namespace tirn::testing {

// Where a test's screenshot `file` goes: $TIRN_TEST_SCREENSHOT_DIR when set,
// else the build directory the test program runs from.
std::string screenshotPath(const std::string& file);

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
