// Screenshots and pixel probes of widgets in display tests.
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
// Renders `widget` (waiting for it to be laid out and for two frames of its
// window), saves it as a PNG at `path` when given, and returns its pixels.
Picture snapshotWidget(GtkWidget* widget, const std::string& path = "");

// Where a test's screenshot `file` (a name, or a path below the screenshot
// folder) goes: $TIRN_TEST_SCREENSHOT_DIR when set, else the folder of the
// running test program (the build directory). Makes the file's folder.
std::string screenshotPath(const std::string& file);

// True when `pixel` is within `tolerance` of #rrggbb on every channel.
bool near(const Picture::Pixel& pixel, std::uint32_t rgb, int tolerance = 6);

}  // namespace tirn::testing
