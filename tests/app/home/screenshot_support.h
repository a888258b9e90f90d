// Screenshots and pixel probes of widgets in display tests, and finding
// widgets by name.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tirn::testing {

// The widget rendered by its window's renderer, as 8-bit RGBA rows.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
  struct Pixel {
    int r, g, b, a;
  };
  Pixel at(int x, int y) const;
  bool empty() const { return rgba.empty(); }
};
// Where a test's screenshot `file` goes: $TIRN_TEST_SCREENSHOT_DIR when set,
// else the build directory the test program runs from.
std::string screenshotPath(const std::string& file);

// Renders `widget` (waiting for it to be laid out), saves it as a PNG at
// `path` when given, and returns its pixels.
Picture snapshotWidget(GtkWidget* widget, const std::string& path = "");

// True when `pixel` is within `tolerance` of #rrggbb on every channel.
bool near(const Picture::Pixel& pixel, std::uint32_t rgb, int tolerance = 6);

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
