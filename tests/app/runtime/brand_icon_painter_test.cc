// The drawn brand icons, rendered into cairo image surfaces and probed pixel
// by pixel. The drawings are also saved as PNGs (screenshots/brand_icons/ in
// the screenshot folder) for people to look at.
#include "app/runtime/brand_icon_painter.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/runtime/system_symbols.h"
#include "app/runtime/tirn_platform.h"
#include "tests/platform/widget_snapshot_support.h"

namespace tirn::runtime {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pixel {
  int red, green, blue, alpha;  // 0 to 255, not premultiplied
};

// An icon drawn into its own ARGB32 surface of side `size` pixels.
class Canvas {
 public:
  explicit Canvas(int size)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)), cr_(cairo_create(surface_)) {}
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() const { return cr_; }

  Pixel at(int x, int y) {
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    const int a = static_cast<int>(argb >> 24);
    auto un = [a](uint32_t c) { return a == 0 ? 0 : static_cast<int>((c * 255 + a / 2) / a); };
    return {un((argb >> 16) & 0xff), un((argb >> 8) & 0xff), un(argb & 0xff), a};
  }
  // At a fraction of the side.
  Pixel atFraction(double fx, double fy) {
    const int side = cairo_image_surface_get_width(surface_);
    return at(static_cast<int>(fx * side), static_cast<int>(fy * side));
  }

  void save(const std::string& name) {
    cairo_surface_write_to_png(surface_, testing::screenshotPath("screenshots/brand_icons/" + name + ".png").c_str());
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

Pixel expected(double r, double g, double b, double a = 1) {
  return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
          static_cast<int>(std::lround(b * 255)), static_cast<int>(std::lround(a * 255))};
}

// Gradient colour at t between evenly spaced stops.
Pixel along(const std::vector<IconColor>& stops, double t) {
  const double position = t * (stops.size() - 1);
  const size_t index = std::min(static_cast<size_t>(position), stops.size() - 2);
  const double f = position - index;
  const IconColor& a = stops[index];
  const IconColor& b = stops[index + 1];
  auto mix = [f](double x, double y) { return x + (y - x) * f; };
  return expected(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha));
}

void expectNear(Pixel actual, Pixel want, int tolerance = 3) {
  EXPECT_NEAR(actual.red, want.red, tolerance);
  EXPECT_NEAR(actual.green, want.green, tolerance);
  EXPECT_NEAR(actual.blue, want.blue, tolerance);
  EXPECT_NEAR(actual.alpha, want.alpha, tolerance);
}

BrandTile tileOf(const std::string& key, double size, bool rightToLeft = false) {
  return BrandTile{key, "paperplane.fill", IconColor{0.2, 0.6, 0.4, 1}, size, rightToLeft};
}

constexpr int kSide = 180;

TEST(BrandIconPainter, BackgroundsOfEveryDesign) {
  // Probed at (0.5 s, 0.06 s): inside the clip, above every mark. t is the
  // probe's place along its gradient.
  const double topLeadingToBottomTrailing = (0.5 + 0.06) / 2;
  const double bottomLeadingToTopTrailing = (0.5 + 0.94) / 2;
  struct Case {
    std::string key;
    std::vector<IconColor> stops;
    double t;
  };
  const IconColor accent{0.2, 0.6, 0.4, 1};
  const std::vector<Case> cases = {
      {"youtube", {{1, 0, 0}}, 0},
      {"ytmusic", {{0.96, 0.06, 0.14}, {0.65, 0, 0.08}}, topLeadingToBottomTrailing},
      {"instagram",
       {{0.99, 0.72, 0.25}, {0.91, 0.2, 0.45}, {0.56, 0.18, 0.73}, {0.3, 0.36, 0.85}},
       bottomLeadingToTopTrailing},
      {"telegram", {{0.22, 0.74, 0.97}, {0.11, 0.56, 0.85}}, 0.06},
      {"facebook", {{0.09, 0.47, 0.95}}, 0},
      {"twitter", {{0.05, 0.05, 0.07}}, 0},
      {"reddit", {{1, 0.27, 0}}, 0},
      {"twitch", {{0.57, 0.27, 1}}, 0},
      {"wikipedia", {{0.95, 0.96, 0.98}}, 0},
      {"browser", {{0.48, 0.22, 0.96}, {0.15, 0.68, 0.98}}, topLeadingToBottomTrailing},
      {"custom", {accent, {0.2, 0.6, 0.4, 0.62}}, topLeadingToBottomTrailing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Canvas canvas(kSide);
    paintBrandIcon(canvas.cr(), tileOf(c.key, kSide), nullptr);
    canvas.save(c.key);
    const Pixel want = c.stops.size() == 1 ? along({c.stops[0], c.stops[0]}, 0) : along(c.stops, c.t);
    expectNear(canvas.atFraction(0.5, 0.06), want);
  }
}

TEST(BrandIconPainter, GradientsStartOnTheLeadingSide) {
  // (0.1 s, 0.3 s), clear of the ring, lies a fifth of the way along the
  // diagonal from the top left corner and three fifths from the top right.
  const std::vector<IconColor> stops = {{0.48, 0.22, 0.96}, {0.15, 0.68, 0.98}};
  for (bool rightToLeft : {false, true}) {
    SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
    Canvas canvas(kSide);
    paintBrandIcon(canvas.cr(), tileOf("browser", kSide, rightToLeft), nullptr);
    const double fromLead = rightToLeft ? (0.9 + 0.3) / 2 : (0.1 + 0.3) / 2;
    expectNear(canvas.atFraction(0.1, 0.3), along(stops, fromLead));
  }
}

TEST(BrandIconPainter, ClipIsARoundedSquareOfRadiusQuarterSide) {
  // r = 0.26 x 180 = 46.8. On the diagonal the corner's arc lies 13.7 px in
  // from each edge: (11, 11) is outside it, (16, 16) inside.
  Canvas canvas(kSide);
  paintBrandIcon(canvas.cr(), tileOf("youtube", kSide), nullptr);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {11, 11}, {179, 0}, {0, 179}, {168, 168}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_LT(canvas.at(x, y).alpha, 12);
  }
  for (auto [x, y] : std::vector<std::pair<int, int>>{{16, 16}, {163, 163}, {90, 0}, {0, 90}, {179, 90}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_GT(canvas.at(x, y).alpha, 200);
  }
  // At 42 points the radius is 10.92: the corner pixel is empty at that
  // size too.
  Canvas small(42);
  paintBrandIcon(small.cr(), tileOf("youtube", 42), nullptr);
  EXPECT_EQ(small.at(0, 0).alpha, 0);
  EXPECT_GT(small.at(21, 0).alpha, 200);
}

TEST(BrandIconPainter, XLogoLeavesItsCrossingUnfilled) {
  Canvas canvas(kSide);
  paintBrandIcon(canvas.cr(), tileOf("twitter", kSide), nullptr);
  const Pixel background = expected(0.05, 0.05, 0.07);
  // The bars cross at the icon's centre; both wind opposite ways.
  expectNear(canvas.at(90, 90), background, 1);
  expectNear(canvas.at(89, 89), background, 1);
  // Elsewhere on the first bar: white (a quarter down, x from its centre line).
  expectNear(canvas.at(73, 66), expected(1, 1, 1), 1);
  // And on the second bar, mirrored.
  expectNear(canvas.at(106, 66), expected(1, 1, 1), 1);
  // The one-point border: its inner half shows inside the edge, faintly.
  const Pixel edge = canvas.at(90, 0);
  EXPECT_GT(edge.red, background.red + 10);
  EXPECT_LT(edge.red, 200);
}

TEST(BrandIconPainter, MarksSitWhereTheirLayersPutThem) {
  struct Probe {
    std::string key;
    double fx, fy;
    Pixel want;
  };
  const Pixel white = expected(1, 1, 1);
  const std::vector<Probe> probes = {
      {"youtube", 0.5, 0.5, white},                         // the play glyph
      {"ytmusic", 0.5, 0.5 - 0.32 + 0.01, white},           // the ring's top
      {"instagram", 0.5, 0.5 - 0.14, white},                // the inner ring's top
      {"instagram", 0.66, 0.34, white},                     // the dot
      {"instagram", 0.5, 0.5, along({{0.99, 0.72, 0.25}, {0.91, 0.2, 0.45}, {0.56, 0.18, 0.73},
                                     {0.3, 0.36, 0.85}}, 0.5)},  // inside the ring: background
      {"facebook", 0.5 - 0.27 + 0.535 * 0.54, 0.8, white},  // the f's stem
      {"reddit", 0.5, 0.6, white},                          // the head
      {"reddit", 0.39, 0.54, expected(1, 0.27, 0)},         // an eye
      {"reddit", 0.7, 0.23, white},                         // the antenna ball
      {"twitch", 0.3, 0.3, white},                          // the bubble
      {"twitch", 0.445, 0.46, expected(0.57, 0.27, 1)},     // a bar
      {"browser", 0.5, 0.5, expected(0.48, 0.22, 0.96)},    // the hub
      // The ring: white at 0.92 over the gradient, a third of the way along.
      {"browser", 0.5 - 0.33, 0.5, expected(0.92 + 0.08 * 0.369, 0.92 + 0.08 * 0.376, 0.92 + 0.08 * 0.967)},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.key + " at " + std::to_string(probe.fx) + "," + std::to_string(probe.fy));
    Canvas canvas(kSide);
    paintBrandIcon(canvas.cr(), tileOf(probe.key, kSide), nullptr);
    expectNear(canvas.atFraction(probe.fx, probe.fy), probe.want, 3);
  }
}

TEST(BrandIconPainter, GlyphsAndTheLetterAreDrawn) {
  // The custom design paints its own symbol; the encyclopedia a dark W.
  auto count = [](Canvas& canvas, auto predicate) {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) n += predicate(canvas.at(x, y)) ? 1 : 0;
    return n;
  };
  Canvas custom(kSide);
  paintBrandIcon(custom.cr(), tileOf("custom", kSide), nullptr);
  EXPECT_GT(count(custom, [](Pixel p) { return p.red > 240 && p.green > 240 && p.blue > 240; }), 1000);
  Canvas wiki(kSide);
  paintBrandIcon(wiki.cr(), tileOf("wikipedia", kSide), nullptr);
  EXPECT_GT(count(wiki, [](Pixel p) { return p.alpha > 250 && p.red < 60; }), 1500);
  // A symbol Tirn has no icon for still gets a glyph (the generic one).
  Canvas unknown(kSide);
  BrandTile tile = tileOf("custom", kSide);
  tile.fallbackSystemIcon = "no.such.symbol";
  paintBrandIcon(unknown.cr(), tile, nullptr);
  unknown.save("custom-unknown-symbol");
  EXPECT_GT(count(unknown, [](Pixel p) { return p.red > 240 && p.green > 240 && p.blue > 240; }), 1000);
}

TEST(BrandIconPainter, RemoteImageFillsTheClippedSquare) {
  // A 40 x 20 image: scaled to cover, so its middle half shows, centred.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_rectangle(cr, 10, 0, 20, 20);
  cairo_fill(cr);
  cairo_destroy(cr);
  Canvas canvas(kSide);
  paintBrandIcon(canvas.cr(), tileOf("youtube", kSide), image);
  canvas.save("remote-image");
  expectNear(canvas.at(90, 90), expected(0, 1, 0));
  expectNear(canvas.at(12, 90), expected(0, 1, 0));
  expectNear(canvas.at(167, 90), expected(0, 1, 0));
  EXPECT_EQ(canvas.at(0, 0).alpha, 0);
  cairo_surface_destroy(image);
}

TEST(GoogleGMark, ArcsBarAndRoundClip) {
  Canvas canvas(kSide);
  paintGoogleGMark(canvas.cr(), kSide);
  canvas.save("google-g");
  const double c = 90, r = 0.3 * kSide;
  struct Arc {
    const char* name;
    double degrees;  // the middle of the arc
    Pixel want;
  };
  const Arc arcs[] = {
      {"top", -95, expected(0.92, 0.26, 0.21)},
      {"left", 172.5, expected(0.98, 0.74, 0.02)},
      {"bottom", 86.5, expected(0.2, 0.66, 0.33)},
      {"right", 18.5, expected(0.26, 0.52, 0.96)},
  };
  for (const Arc& arc : arcs) {
    SCOPED_TRACE(arc.name);
    const double a = arc.degrees * kPi / 180;
    expectNear(canvas.at(static_cast<int>(c + r * std::cos(a)), static_cast<int>(c + r * std::sin(a))), arc.want);
  }
  // The gap between the top and right arcs (-40 to -5 degrees) is white.
  const double gap = -22 * kPi / 180;
  expectNear(canvas.at(static_cast<int>(c + r * std::cos(gap)), static_cast<int>(c + r * std::sin(gap))),
             expected(1, 1, 1));
  // The bar runs from the centre to 0.8 s (on the ring), above and below
  // it white; past the ring and the cap white again.
  expectNear(canvas.at(115, 90), expected(0.26, 0.52, 0.96));
  expectNear(canvas.at(110, 72), expected(1, 1, 1));
  expectNear(canvas.at(163, 90), expected(1, 1, 1));
  // Round: the corners stay empty.
  EXPECT_EQ(canvas.at(0, 0).alpha, 0);
  EXPECT_EQ(canvas.at(179, 179).alpha, 0);
  EXPECT_GT(canvas.at(90, 1).alpha, 200);
}

// The path a shape appends, as its points (every curve's three).
std::vector<std::pair<double, double>> pointsOf(void (*append)(cairo_t*, IconRect), IconRect box,
                                                std::vector<cairo_path_data_type_t>* types = nullptr) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  append(cr, box);
  cairo_path_t* path = cairo_copy_path(cr);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& header = path->data[i];
    if (types) types->push_back(header.header.type);
    for (int k = 1; k < header.header.length; ++k) points.emplace_back(path->data[i + k].point.x, path->data[i + k].point.y);
  }
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return points;
}

TEST(BrandShapes, OutlinesHaveTheirVertices) {
  // In a 100 x 50 box at (10, 20), so widths and heights scale apart.
  const IconRect box{10, 20, 100, 50};
  auto in = [&](double fx, double fy) { return std::make_pair(10 + fx * 100, 20 + fy * 50); };
  struct Case {
    const char* name;
    void (*append)(cairo_t*, IconRect);
    std::vector<std::pair<double, double>> points;  // every point in order; a closed path that ends the outline adds a move back to its start
  };
  const std::vector<Case> cases = {
      {"telegram plane", appendTelegramPlanePath,
       {in(0.96, 0.06), in(0.04, 0.46), in(0.34, 0.6), in(0.8, 0.22), in(0.44, 0.65), in(0.44, 0.92),
        in(0.62, 0.74), in(0.82, 0.94), in(0.96, 0.06)}},
      {"x logo", appendXLogoPath,
       {in(0.08, 0.06), in(0.29, 0.06), in(0.92, 0.94), in(0.71, 0.94), in(0.88, 0.06),
        in(0.74, 0.06), in(0.12, 0.94), in(0.26, 0.94), in(0.88, 0.06)}},
      {"twitch bubble", appendTwitchBubblePath,
       {in(0.14, 0), in(1, 0), in(1, 0.66), in(0.72, 0.9), in(0.45, 0.9), in(0.24, 1), in(0.24, 0.9), in(0, 0.9),
        in(0, 0.2), in(0.14, 0)}},
      {"compass needle", appendCompassNeedlePath,
       {in(0.88, 0.12), in(0.58, 0.6), in(0.4, 0.42), in(0.12, 0.88), in(0.4, 0.42),
        in(0.58, 0.6), in(0.12, 0.88)}},
      // The f's curves are quadratics drawn as cubics: control points two
      // thirds of the way from each end to the quadratic's control point.
      {"facebook f", appendFacebookFPath,
       {in(0.65, 1), in(0.65, 0.55), in(0.84, 0.55), in(0.88, 0.37), in(0.65, 0.37), in(0.65, 0.25),
        in(0.65, 0.19), in(0.65 + 0.13 / 3, 0.16), in(0.78, 0.16), in(0.9, 0.16), in(0.9, 0.01),
        in(0.9 - 0.2 / 3, 0.01 / 3), in(0.7 + 0.2 / 3, 0), in(0.7, 0), in(0.7 - 0.56 / 3, 0), in(0.42, 0.08),
        in(0.42, 0.24), in(0.42, 0.37), in(0.22, 0.37), in(0.22, 0.55), in(0.42, 0.55), in(0.42, 1),
        in(0.65, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto points = pointsOf(c.append, box);
    ASSERT_EQ(points.size(), c.points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      SCOPED_TRACE(i);
      // Cairo keeps paths in 24.8 fixed point.
      EXPECT_NEAR(points[i].first, c.points[i].first, 0.005);
      EXPECT_NEAR(points[i].second, c.points[i].second, 0.005);
    }
  }
}

TEST(BrandShapes, ContinuousCornersStayInsideTheRoundedSquare) {
  // Every point of the outline lies in the box, and the corner eases in
  // from 1.6 r along each edge (r = 26 in a 100 square).
  const auto points = pointsOf([](cairo_t* cr, IconRect box) { appendContinuousRoundedRect(cr, box, 26); },
                               IconRect{0, 0, 100, 100});
  ASSERT_FALSE(points.empty());
  EXPECT_NEAR(points.front().first, 100 - 1.6 * 26, 0.005);
  EXPECT_NEAR(points.front().second, 0, 0.005);
  for (const auto& [x, y] : points) {
    EXPECT_GE(x, -0.005);
    EXPECT_LE(x, 100 + 0.005);
    EXPECT_GE(y, -0.005);
    EXPECT_LE(y, 100 + 0.005);
  }
  // Too short a side for that: the radius is capped at half the side and
  // the corner becomes a plain round one, still closed and inside.
  const auto tight = pointsOf([](cairo_t* cr, IconRect box) { appendContinuousRoundedRect(cr, box, 40); },
                              IconRect{0, 0, 60, 60});
  for (const auto& [x, y] : tight) {
    EXPECT_GE(x, -0.005);
    EXPECT_LE(x, 60 + 0.005);
  }
}

TEST(SystemSymbols, EveryCatalogSymbolIsBundled) {
  for (const TirnPlatform& platform : TirnPlatform::builtIns()) {
    SCOPED_TRACE(platform.systemIcon);
    EXPECT_TRUE(hasBundledSymbol(platform.systemIcon));
    EXPECT_EQ(iconNameForSymbol(platform.systemIcon), bundledIconName(platform.systemIcon));
    cairo_surface_t* mask = symbolMask(platform.systemIcon, 32);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(mask), 32);
    cairo_surface_destroy(mask);
  }
  // A strip of the bundled symbols for people to look at.
  const std::vector<std::string> symbols = {"play.fill", "play.rectangle.fill", "headphones", "camera.fill",
                                            "person.2.fill", "paperplane.fill", "bubble.left.and.bubble.right.fill",
                                            "text.bubble.fill", "safari.fill", "globe"};
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 72 * symbols.size(), 72);
  cairo_t* cr = cairo_create(strip);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
  cairo_paint(cr);
  for (size_t i = 0; i < symbols.size(); ++i) {
    cairo_surface_t* mask = symbolMask(symbols[i], 64);
    ASSERT_NE(mask, nullptr) << symbols[i];
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_mask_surface(cr, mask, 72 * i + 4, 4);
    cairo_surface_destroy(mask);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(strip, testing::screenshotPath("screenshots/brand_icons/symbols.png").c_str());
  cairo_surface_destroy(strip);
  EXPECT_TRUE(hasBundledSymbol("play.fill"));
  EXPECT_EQ(bundledIconName("play.rectangle.fill"), "tirn-play-rectangle-fill-symbolic");
  // Symbols without a bundled icon: the Adwaita icon of like meaning, the
  // home screen's and the sheets' symbols alike.
  struct Fallback {
    const char* symbol;
    const char* icon;
  };
  for (const Fallback& f : {Fallback{"gear", "emblem-system-symbolic"},
                            Fallback{"checkmark.seal.fill", "emblem-ok-symbolic"},
                            Fallback{"bell.badge.fill", "preferences-system-notifications-symbolic"},
                            Fallback{"lock.shield.fill", "changes-prevent-symbolic"},
                            Fallback{"no.such.symbol", "image-missing-symbolic"}}) {
    SCOPED_TRACE(f.symbol);
    EXPECT_EQ(iconNameForSymbol(f.symbol), f.icon);
  }
  EXPECT_FALSE(hasBundledSymbol(""));
}

}  // namespace
}  // namespace tirn::runtime
