/*
 * Checks which design an id and a name select, and that each design is drawn in its colours, by
 * decoding the rendered PNG and comparing single pixels. The drawing test also writes every icon
 * to a folder below the working directory and pastes them onto one sheet for the eye. The letter
 * tests compare whole PNG byte strings instead, which relies on the same drawing giving the same
 * bytes.
 */
#include "app/services/platform_icon_renderer.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/profile_support.h"

namespace tirn::services {
namespace {

runtime::TirnPlatform named(const std::string& id, const std::string& name) {
  runtime::TirnPlatform p;
  p.id = id;
  p.name = name;
  p.urlString = "https://example.test/";
  return p;
}

struct Rgb {
  int r, g, b;
};

// Decodes PNG bytes and holds one reference to the resulting pixbuf until destruction. Check ok()
// first: width, height and at use the pixbuf without testing it for null.
class Png {
 public:
  explicit Png(const std::string& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    // The loader owns the pixbuf it hands out, so a reference of our own is taken before the
    // loader is released; without it pixbuf_ would dangle.
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader)) pixbuf_ = GDK_PIXBUF(g_object_ref(p));
    g_object_unref(loader);
  }
  ~Png() {
    if (pixbuf_) g_object_unref(pixbuf_);
  }
  bool ok() const { return pixbuf_ != nullptr; }
  int width() const { return gdk_pixbuf_get_width(pixbuf_); }
  int height() const { return gdk_pixbuf_get_height(pixbuf_); }
  Rgb at(int x, int y) const {
    // Rows may be padded, so the row start comes from the rowstride and not from width times
    // channels. The position must lie inside the image. An alpha channel, when there is one, is
    // left out of the result.
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) +
                      x * gdk_pixbuf_get_n_channels(pixbuf_);
    return {p[0], p[1], p[2]};
  }

 private:
  GdkPixbuf* pixbuf_ = nullptr;
};

// The tolerance holds for each channel on its own: against 255, a value of 249 still passes and
// 248 does not.
bool near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Turns colour parts from 0 to 1 into bytes, rounded to the nearest: 0.96 gives 244.8 and so 245.
Rgb rgb(double r, double g, double b) {
  return {static_cast<int>(r * 255 + 0.5), static_cast<int>(g * 255 + 0.5), static_cast<int>(b * 255 + 0.5)};
}

// The folder is created on demand, and one left by an earlier run is no error, so each caller can
// simply ask for it.
std::string outputFolder() {
  std::string folder = "web-clip-icons";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

TEST(WebClipIconKeyTest, KnownIdsFirstThenTheNamesFirstMatchingRule) {
  struct Case {
    const char* id;
    const char* name;
    const char* key;
  };
  // The order of the rules matters: "My YouTube Music mix" contains "youtube" as well, so the rule
  // for both words has to win over the plain one. A lone "x" counts only as the whole name, which
  // is why "Xbox" stays custom.
  const Case cases[] = {
      {"youtube", "anything", "youtube"},
      {"YouTube", "", "youtube"},  // the id is lower-cased too
      {"browser", "Private", "browser"},
      {"custom_1", "My YouTube Music mix", "ytmusic"},
      {"custom_1", "MUSIC on youtube", "ytmusic"},
      {"custom_1", "YouTube Kids", "youtube"},
      {"custom_1", "Instagram Lite", "instagram"},
      {"custom_1", "Facebook", "facebook"},
      {"custom_1", "Surface docs", "facebook"},  // "face" is a plain substring
      {"custom_1", "fb", "custom"},              // the home key's "fb" rule is not here
      {"custom_1", "Telegram Web", "telegram"},
      {"custom_1", "X", "twitter"},
      {"custom_1", "x", "twitter"},
      {"custom_1", "X / Twitter", "twitter"},
      {"custom_1", "Xbox", "custom"},
      {"custom_1", "reddit", "reddit"},
      {"custom_1", "Twitch TV", "twitch"},
      {"custom_1", "Wikipedia", "wikipedia"},
      {"custom_1", "Private Browser", "custom"},  // "browser" only through the id
      {"custom_1", "", "custom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " / " + c.name);
    EXPECT_EQ(webClipIconKey(c.id, c.name), c.key);
  }
}

TEST(PlatformIconRendererTest, EveryDesignIsDrawnWithItsColours) {
  struct Case {
    const char* id;
    const char* name;
    // A background point and a mark point, with their colours.
    int bx, by;
    Rgb background;
    int mx, my;
    Rgb mark;
  };
  const Rgb white{255, 255, 255};
  // For facebook and custom_1 the second point is the corner pixel and expects the background
  // colour again, which shows that the fill reaches the very edge.
  const Case cases[] = {
      {"youtube", "YouTube", 5, 5, rgb(1, 0, 0), 90, 90, white},
      {"ytmusic", "YouTube Music", 1, 1, rgb(0.96, 0.06, 0.14), 90, 90, white},
      {"instagram", "Instagram", 1, 1, rgb(0.99, 0.72, 0.25), 38, 90, white},
      {"facebook", "Facebook", 1, 1, rgb(0.09, 0.47, 0.95), 0, 0, rgb(0.09, 0.47, 0.95)},
      {"telegram", "Telegram", 1, 1, rgb(0.22, 0.68, 0.89), 100, 80, white},
      {"twitter", "X", 5, 90, rgb(0.05, 0.06, 0.08), 90, 90, white},
      {"reddit", "Reddit", 1, 1, rgb(1, 0.34, 0.13), 70, 96, rgb(1, 0.27, 0)},
      {"twitch", "Twitch", 1, 1, rgb(0.57, 0.27, 1), 79, 75, rgb(0.57, 0.27, 1)},
      {"wikipedia", "Wikipedia", 5, 5, rgb(0.96, 0.96, 0.98), 5, 175, rgb(0.96, 0.96, 0.98)},
      {"browser", "Browser", 1, 1, rgb(0.48, 0.22, 0.96), 90, 90, rgb(0.48, 0.22, 0.96)},
      {"custom_1", "zeta", 1, 1, rgb(0.55, 0.36, 0.96), 0, 0, rgb(0.55, 0.36, 0.96)},
  };
  // Every icon side by side in one sheet too, for looking at them.
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 11 * 190 + 10, 200);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_paint(cr);
  int column = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string bytes = renderPlatformIconPNG(named(c.id, c.name));
    ASSERT_FALSE(bytes.empty());
    Png png(bytes);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 180);
    EXPECT_EQ(png.height(), 180);
    EXPECT_TRUE(near(png.at(c.bx, c.by), c.background));
    EXPECT_TRUE(near(png.at(c.mx, c.my), c.mark));
    std::string path = outputFolder() + "/" + webClipIconKey(c.id, c.name) + ".png";
    // The file is named by the design key, so custom_1 lands in custom.png. It has to be written
    // before the next step, which reads it back from disk for the sheet.
    ASSERT_TRUE(testing::writeFile(path, bytes));
    cairo_surface_t* icon = cairo_image_surface_create_from_png(path.c_str());
    // Each icon takes 180 pixels plus a gap of 10. The eleventh starts at 10 + 10 * 190 = 1910 and
    // ends at 2090, inside the sheet's 2100; another case needs a wider sheet.
    cairo_set_source_surface(cr, icon, 10 + column * 190, 10);
    cairo_paint(cr);
    // The context keeps its own reference to the icon as its current source, so this gives up only
    // the local one.
    cairo_surface_destroy(icon);
    ++column;
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(sheet, (outputFolder() + "/all-designs.png").c_str());
  cairo_surface_destroy(sheet);
}

TEST(PlatformIconRendererTest, TheCustomDesignShowsTheNamesFirstLetterUpperCased) {
  EXPECT_EQ(renderPlatformIconPNG(named("c", "zeta")), renderPlatformIconPNG(named("c", "Zoo")));
  // Without this check the equality above would also hold if no letter were drawn at all.
  EXPECT_NE(renderPlatformIconPNG(named("c", "zeta")), renderPlatformIconPNG(named("c", "Alpha")));
  // A letter beyond ASCII is upper-cased as a whole character.
  EXPECT_EQ(renderPlatformIconPNG(named("c", "\xc3\xa9t\xc3\xa9")), renderPlatformIconPNG(named("c", "\xc3\x89")));
  // An empty name shows the placeholder letter.
  EXPECT_EQ(renderPlatformIconPNG(named("c", "")), renderPlatformIconPNG(named("c", kWebClipPlaceholderLetter)));
  ASSERT_TRUE(testing::writeFile(outputFolder() + "/custom-empty-name.png", renderPlatformIconPNG(named("c", ""))));
}

TEST(PlatformIconRendererTest, AScaleDrawsMorePixelsOfTheSameDesign) {
  Png png(renderPlatformIconPNG(named("youtube", "YouTube"), 2));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 360);
  // At scale 2 this is point 90,90 of the unscaled design, the white mark also checked in the
  // table of designs; 4,4 is background point 2,2.
  EXPECT_TRUE(near(png.at(180, 180), {255, 255, 255}));
  EXPECT_TRUE(near(png.at(4, 4), {255, 0, 0}));
}

}  // namespace
}  // namespace tirn::services
