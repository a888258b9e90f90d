/*
 * Checks which images stretchedSquarePNG accepts and that each accepted one decodes to 180 by 180
 * pixels. The inputs are built in memory by encoded(), then cut short or held against byte and
 * pixel limits, so the test needs no image files. A second test pins the length and the unbroken
 * form of base64Encode's text.
 */
#include "platform/square_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::platform {
namespace {

std::string encoded(int width, int height, const char* type) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // A pattern, so the compressed data is long enough to be cut anywhere.
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Rows start one rowstride apart, which can be more than width * 3 because gdk-pixbuf may pad
  // them, so the offset cannot be worked out from the width.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) pixels[y * gdk_pixbuf_get_rowstride(pixbuf) + x] = guchar((x * 7 + y * 13) ^ (x * y));
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr);
  // The encoded image can hold NUL bytes, so it is copied by length. The buffer is ours to release
  // with g_free.
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

TEST(SquareImageTest, OnlyWholeImagesWithinTheLimitsAreMadeSquare) {
  const std::string png = encoded(120, 40, "png");
  const std::string jpeg = encoded(50, 90, "jpeg");
  struct Case {
    const char* name;
    std::string bytes;
    ImageLimits limits;
    bool accepted;
  };
  const Case cases[] = {
      {"a PNG", png, {}, true},
      {"a JPEG", jpeg, {}, true},
      {"a PNG cut after its header", png.substr(0, 60), {}, false},
      {"a PNG cut in half", png.substr(0, png.size() / 2), {}, false},
      {"a PNG cut in its last quarter", png.substr(0, png.size() * 3 / 4), {}, false},
      // Only the checksums and the end marker missing: every row is there.
      {"a PNG without its end marker", png.substr(0, png.size() - 12), {}, true},
      {"an HTML page", "<!doctype html><html><body>404</body></html>", {}, false},
      {"nothing", "", {}, false},
      {"more bytes than the cap", png, {.maxBytes = png.size() - 1}, false},
      {"more pixels than the cap", png, {.maxPixels = 120 * 40 - 1}, false},
      {"exactly at both caps", png, {.maxBytes = png.size(), .maxPixels = 120 * 40}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto square = stretchedSquarePNG(c.bytes, 180, c.limits);
    EXPECT_EQ(square.has_value(), c.accepted);
    if (!square) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(square->data()), square->size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    // The loader owns this pixbuf: it gets no unref of its own, and its size must be read before
    // the loader is released.
    GdkPixbuf* result = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_TRUE(result);
    EXPECT_EQ(gdk_pixbuf_get_width(result), 180);
    EXPECT_EQ(gdk_pixbuf_get_height(result), 180);
    g_object_unref(loader);
  }
}

TEST(SquareImageTest, Base64HasNoLineBreaks) {
  std::string bytes(1000, '\xff');
  std::string text = base64Encode(bytes);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // 1000 bytes are 333 groups of three and one byte over, so 334 groups of four characters with
  // padding: 334 * 4 = 1336.
  EXPECT_EQ(text.size(), 1336u);
  EXPECT_EQ(base64Encode("PNG"), "UE5H");
}

}  // namespace
}  // namespace tirn::platform
