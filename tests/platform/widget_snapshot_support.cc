/*
 * Renders a widget off screen into a pixel buffer that tests can probe by coordinate, and picks
 * the place for saved screenshots. Rendering waits for layout and fresh frames first, then goes
 * from paintable to render node to texture to bytes.
 */
#include "tests/platform/widget_snapshot_support.h"

#include <chrono>
#include <cstdlib>

#include "tests/platform/main_loop_support.h"

namespace tirn::testing {

Picture::Pixel Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1, -1};
  // Rows are stored without padding. At width 100, the pixel (5, 2) starts at byte (2 * 100 + 5) *
  // 4 = 820.
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Picture snapshotWidget(GtkWidget* widget, const std::string& path) {
  Picture picture;
  runUntil([&] { return gtk_widget_get_mapped(widget) && gtk_widget_get_width(widget) > 0; });
  // Let the window lay out and paint what changed: two frames of its clock.
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(widget)) {
    gint64 start = gdk_frame_clock_get_frame_counter(clock);
    // An idle clock produces no frames, so a redraw is requested to make the counter move. The
    // wait is bounded, and rendering goes ahead even if the frames do not come.
    gtk_widget_queue_draw(widget);
    runUntil([&] { return gdk_frame_clock_get_frame_counter(clock) >= start + 2; }, std::chrono::milliseconds(2000));
  }
  drainMainContext();
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  g_object_unref(paintable);
  // A widget that draws nothing gives no node; the picture then stays empty.
  if (!node) return picture;
  GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
  // Fixing the area to the widget's own size keeps picture coordinates equal to widget
  // coordinates, whatever the extent of the drawn content.
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
  gsk_render_node_unref(node);
  if (!path.empty()) gdk_texture_save_to_png(texture, path.c_str());
  picture.width = gdk_texture_get_width(texture);
  picture.height = gdk_texture_get_height(texture);
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(picture.width) * picture.height * 4);
  gdk_texture_download(texture, bgra.data(), static_cast<gsize>(picture.width) * 4);
  picture.rgba.resize(bgra.size());
  // gdk_texture_download gives premultiplied B, G, R, A (cairo's order).
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    // Swaps blue and red only; colours stay premultiplied, so half-transparent white reads as
    // about 128 on all four channels.
    picture.rgba[i] = bgra[i + 2];
    picture.rgba[i + 1] = bgra[i + 1];
    picture.rgba[i + 2] = bgra[i];
    picture.rgba[i + 3] = bgra[i + 3];
  }
  g_object_unref(texture);
  return picture;
}

std::string screenshotPath(const std::string& file) {
  std::string folder;
  if (const char* chosen = g_getenv("TIRN_TEST_SCREENSHOT_DIR")) {
    folder = chosen;
  } else {
    gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    // If the link cannot be read, the current folder is used.
    gchar* dir = g_path_get_dirname(exe ? exe : ".");
    folder = dir;
    g_free(dir);
    g_free(exe);
  }
  const std::string path = folder + "/" + file;
  // Taken from the full path because the file may name a subfolder: "a/b.png" needs "a" to exist.
  gchar* parent = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(parent, 0755);
  g_free(parent);
  return path;
}

bool near(const Picture::Pixel& pixel, std::uint32_t rgb, int tolerance) {
  // For example, 0x3366cc splits into 51, 102 and 204, so tolerance 6 accepts red from 45 to 57.
  // Alpha is not compared.
  int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
  return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance && std::abs(pixel.b - b) <= tolerance;
}

}  // namespace tirn::testing
