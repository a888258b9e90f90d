/*
 * Paints square brand icons with cairo, with nearly all measures given as fractions of the side.
 * paintBrandIcon draws either a remote image or a tile into a group and fills a rounded square
 * with the result. A tile is a background with a mark on top, both picked by the same key, which
 * brandKey derives from an id and a name; an unknown key takes the last branch of both. The append
 * functions only add to the current path, so the caller must fill or stroke it, which also clears
 * it, before starting a shape of another colour.
 */
#include "app/runtime/brand_icon_painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "app/runtime/system_symbols.h"

namespace tirn::runtime {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The final fill in paintBrandIcon and the hairline of the twitter mark share this radius; if they
// differed, the line would leave the icon's edge.
constexpr double kClipRadius = 0.26;  // of the side

constexpr IconColor kWhite{1, 1, 1, 1};
constexpr IconColor kRedditOrange{1, 0.27, 0, 1};
constexpr IconColor kTwitchPurple{0.57, 0.27, 1, 1};
constexpr IconColor kBrowserPurple{0.48, 0.22, 0.96, 1};

double radians(double degrees) { return degrees * kPi / 180.0; }

void setColor(cairo_t* cr, IconColor color) {
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

// Scales the alpha the colour already has: 0.5 with a factor of 0.62 gives 0.31.
IconColor withAlpha(IconColor color, double alpha) {
  color.alpha *= alpha;
  return color;
}

// The default stroke: butt caps, mitre joins of limit 10, no dashes.
void setStroke(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 10);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// A box of `width` x `height` centred in the icon, moved by (dx, dy).
IconRect centredBox(double s, double width, double height, double dx = 0, double dy = 0) {
  return {(s - width) / 2 + dx, (s - height) / 2 + dy, width, height};
}

// Points of an outline are fractions of its box.
struct Outline {
  cairo_t* cr;
  IconRect box;
  double x(double fx) const { return box.x + fx * box.width; }
  double y(double fy) const { return box.y + fy * box.height; }
  void move(double fx, double fy) const { cairo_move_to(cr, x(fx), y(fy)); }
  void line(double fx, double fy) const { cairo_line_to(cr, x(fx), y(fy)); }
  // A quadratic curve, drawn as the cubic that traces it exactly.
  void quad(double fx, double fy, double cfx, double cfy) const {
    // The curve starts at the current point, so a move or line must come before it.
    double x0 = 0, y0 = 0;
    cairo_get_current_point(cr, &x0, &y0);
    const double x3 = x(fx), y3 = y(fy), cx = x(cfx), cy = y(cfy);
    // Each control point lies two thirds of the way from its end to the quadratic's control point:
    // from 0 to 6 with control 3, they are 2 and 4.
    cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), x3 + 2.0 / 3.0 * (cx - x3),
                   y3 + 2.0 / 3.0 * (cy - y3), x3, y3);
  }
  void close() const { cairo_close_path(cr); }
};

void linearGradient(cairo_t* cr, double s, double x0, double y0, double x1, double y1,
                    std::initializer_list<IconColor> stops) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  // Stops are spread evenly, so four of them sit at 0, 1/3, 2/3 and 1. At least two are needed, as
  // one would divide 0 by 0.
  const double last = static_cast<double>(stops.size() - 1);
  double index = 0;
  for (const IconColor& stop : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, index / last, stop.red, stop.green, stop.blue, stop.alpha);
    ++index;
  }
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, 0, 0, s, s);
  cairo_fill(cr);
  // The context holds its own reference to the pattern as its source; this drops ours.
  cairo_pattern_destroy(pattern);
}

void solid(cairo_t* cr, double s, IconColor color) {
  setColor(cr, color);
  cairo_rectangle(cr, 0, 0, s, s);
  cairo_fill(cr);
}

void paintBackground(cairo_t* cr, const BrandTile& tile) {
  const double s = tile.size;
  // Leading and trailing sides follow the layout direction.
  const double lead = tile.rightToLeft ? s : 0;
  // Only x is mirrored. At size 42 a gradient from (lead, 0) to (trail, s) runs from (42, 0) to
  // (0, 42) in a right-to-left layout.
  const double trail = tile.rightToLeft ? 0 : s;
  const std::string& key = tile.key;
  if (key == "youtube") {
    solid(cr, s, {1, 0, 0});
  } else if (key == "ytmusic") {
    linearGradient(cr, s, lead, 0, trail, s, {{0.96, 0.06, 0.14}, {0.65, 0, 0.08}});
  } else if (key == "instagram") {
    linearGradient(cr, s, lead, s, trail, 0,
                   {{0.99, 0.72, 0.25}, {0.91, 0.2, 0.45}, {0.56, 0.18, 0.73}, {0.3, 0.36, 0.85}});
  } else if (key == "telegram") {
    linearGradient(cr, s, 0, 0, 0, s, {{0.22, 0.74, 0.97}, {0.11, 0.56, 0.85}});
  } else if (key == "facebook") {
    solid(cr, s, {0.09, 0.47, 0.95});
  } else if (key == "twitter") {
    solid(cr, s, {0.05, 0.05, 0.07});
  } else if (key == "reddit") {
    solid(cr, s, kRedditOrange);
  } else if (key == "twitch") {
    solid(cr, s, kTwitchPurple);
  } else if (key == "wikipedia") {
    solid(cr, s, {0.95, 0.96, 0.98});
  } else if (key == "browser") {
    linearGradient(cr, s, lead, 0, trail, s, {{0.48, 0.22, 0.96}, {0.15, 0.68, 0.98}});
  } else {
    // With an opaque fallback colour, the far end of the gradient has alpha 0.62, so what lies
    // behind the icon shows through there.
    linearGradient(cr, s, lead, 0, trail, s, {tile.fallbackColor, withAlpha(tile.fallbackColor, 0.62)});
  }
}

// A symbol glyph of point size `points`: the symbol's square of that side,
// centred in the icon and moved by (dx, dy).
void paintGlyph(cairo_t* cr, double s, std::string_view symbol, double points, IconColor color, double dx = 0,
                double dy = 0) {
  // The mask is made at device resolution to stay sharp: 20 points under a scale of 2 give 40
  // pixels. The hypotenuse keeps that length right under rotation too.
  double deviceX = points, deviceY = 0;
  cairo_user_to_device_distance(cr, &deviceX, &deviceY);
  const int pixels = std::max(1, static_cast<int>(std::lround(std::hypot(deviceX, deviceY))));
  cairo_surface_t* mask = symbolMask(symbol, pixels);
  // Without a mask the mark is left out and the background stands alone.
  if (!mask) return;
  const IconRect box = centredBox(s, points, points, dx, dy);
  cairo_save(cr);
  cairo_translate(cr, box.x, box.y);
  // Brings mask pixels back to points; in the example of 20 points and 40 pixels the factor is
  // 0.5.
  cairo_scale(cr, points / pixels, points / pixels);
  setColor(cr, color);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

void appendCircle(cairo_t* cr, IconRect box) {
  // Without a new subpath, cairo_arc would draw a line from the current point to the start of the
  // circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.x + box.width / 2, box.y + box.height / 2, std::min(box.width, box.height) / 2, 0, 2 * kPi);
  cairo_close_path(cr);
}

void fillCircle(cairo_t* cr, IconRect box, IconColor color) {
  appendCircle(cr, box);
  setColor(cr, color);
  cairo_fill(cr);
}

void strokeCircle(cairo_t* cr, IconRect box, IconColor color, double lineWidth) {
  appendCircle(cr, box);
  setColor(cr, color);
  setStroke(cr, lineWidth);
  cairo_stroke(cr);
}

void fillEllipse(cairo_t* cr, IconRect box, IconColor color) {
  cairo_save(cr);
  // A unit circle is stretched to the box, so neither side may be 0: cairo rejects a scale of zero
  // and the context stays in an error state.
  cairo_translate(cr, box.x + box.width / 2, box.y + box.height / 2);
  cairo_scale(cr, box.width / 2, box.height / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);  // the path stays, in device space
  setColor(cr, color);
  cairo_fill(cr);
}

void fillOutline(cairo_t* cr, IconColor color) {
  setColor(cr, color);
  // Under the winding rule the direction of each subpath matters where subpaths overlap, so keep
  // the order of an outline's points when editing it.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

void paintWikipediaLetter(cairo_t* cr, double s) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Serif Bold");
  // An absolute size is not scaled by the font resolution, so the letter keeps its share of the
  // icon: at s = 100 it is 54 units, or 55296 in Pango's units of 1/1024.
  pango_font_description_set_absolute_size(font, 0.54 * s * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, "W", -1);
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  // Centred on its ink, so the letter sits in the middle whatever the
  // font's line metrics.
  const double inkX = static_cast<double>(ink.x) / PANGO_SCALE;
  const double inkY = static_cast<double>(ink.y) / PANGO_SCALE;
  const double inkWidth = static_cast<double>(ink.width) / PANGO_SCALE;
  const double inkHeight = static_cast<double>(ink.height) / PANGO_SCALE;
  // Pango places the layout's origin, not its ink, at the current point, so the ink's offset is
  // taken off. With s = 42, ink 22 wide and an offset of 1, x is 10 - 1 = 9.
  cairo_move_to(cr, (s - inkWidth) / 2 - inkX, (s - inkHeight) / 2 - inkY);
  setColor(cr, {0.1, 0.11, 0.14});
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void paintMark(cairo_t* cr, const BrandTile& tile) {
  const double s = tile.size;
  const std::string& key = tile.key;
  cairo_new_path(cr);
  if (key == "youtube") {
    paintGlyph(cr, s, "play.fill", 0.42 * s, kWhite, 0.02 * s, 0);
  } else if (key == "ytmusic") {
    strokeCircle(cr, centredBox(s, 0.64 * s, 0.64 * s), kWhite, 0.07 * s);
    paintGlyph(cr, s, "play.fill", 0.28 * s, kWhite, 0.02 * s, 0);
  } else if (key == "instagram") {
    appendContinuousRoundedRect(cr, centredBox(s, 0.58 * s, 0.58 * s), 0.18 * s);
    setColor(cr, kWhite);
    setStroke(cr, 0.075 * s);
    cairo_stroke(cr);
    strokeCircle(cr, centredBox(s, 0.28 * s, 0.28 * s), kWhite, 0.075 * s);
    // The dot's centre lands at (0.66 s, 0.34 s), inside the frame's upper right corner.
    fillCircle(cr, centredBox(s, 0.08 * s, 0.08 * s, 0.16 * s, -0.16 * s), kWhite);
  } else if (key == "telegram") {
    appendTelegramPlanePath(cr, centredBox(s, 0.56 * s, 0.5 * s, -0.03 * s, 0));
    fillOutline(cr, kWhite);
  } else if (key == "facebook") {
    appendFacebookFPath(cr, centredBox(s, 0.54 * s, 0.72 * s, 0, 0.08 * s));
    fillOutline(cr, kWhite);
  } else if (key == "twitter") {
    // A hairline of one point at any size, along the clip edge (its outer
    // half is clipped away).
    appendContinuousRoundedRect(cr, {0, 0, s, s}, kClipRadius * s);
    setColor(cr, withAlpha(kWhite, 0.28));
    setStroke(cr, 1);
    cairo_stroke(cr);
    appendXLogoPath(cr, centredBox(s, 0.54 * s, 0.54 * s));
    fillOutline(cr, kWhite);
  } else if (key == "reddit") {
    fillEllipse(cr, centredBox(s, 0.56 * s, 0.4 * s, 0, 0.07 * s), kWhite);
    fillCircle(cr, centredBox(s, 0.13 * s, 0.13 * s, -0.26 * s, -0.03 * s), kWhite);
    fillCircle(cr, centredBox(s, 0.13 * s, 0.13 * s, 0.26 * s, -0.03 * s), kWhite);
    // The antenna is placed in icon coordinates; its end lies under the ball.
    cairo_move_to(cr, 0.5 * s, 0.37 * s);
    cairo_line_to(cr, 0.56 * s, 0.19 * s);
    cairo_line_to(cr, 0.69 * s, 0.22 * s);
    setColor(cr, kWhite);
    setStroke(cr, 0.055 * s);
    // These must follow setStroke, which resets the cap and join to butt and mitre.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    fillCircle(cr, centredBox(s, 0.11 * s, 0.11 * s, 0.2 * s, -0.27 * s), kWhite);
    // The eyes have the background's colour, so they look like holes in the head; they must be
    // painted after it.
    fillCircle(cr, centredBox(s, 0.09 * s, 0.09 * s, -0.11 * s, 0.04 * s), kRedditOrange);
    fillCircle(cr, centredBox(s, 0.09 * s, 0.09 * s, 0.11 * s, 0.04 * s), kRedditOrange);
  } else if (key == "twitch") {
    appendTwitchBubblePath(cr, centredBox(s, 0.56 * s, 0.58 * s));
    fillOutline(cr, kWhite);
    // Two bars 0.1 s apart, the row centred and then moved by (0.03 s, -0.04 s).
    const double barWidth = 0.07 * s, barHeight = 0.16 * s, gap = 0.1 * s;
    // At s = 100 the bars are 7 wide and the row 24, so it starts at x = 38 + 3 = 41, with the
    // second bar at 58; y is 42 - 4 = 38.
    const double rowWidth = 2 * barWidth + gap;
    const double rowX = (s - rowWidth) / 2 + 0.03 * s;
    const double rowY = (s - barHeight) / 2 - 0.04 * s;
    // The radius is one point at any size, but appendContinuousRoundedRect caps it at half the
    // bar's width: at s = 20 the bar is 1.4 wide and the radius 0.7.
    appendContinuousRoundedRect(cr, {rowX, rowY, barWidth, barHeight}, 1);
    appendContinuousRoundedRect(cr, {rowX + barWidth + gap, rowY, barWidth, barHeight}, 1);
    fillOutline(cr, kTwitchPurple);
  } else if (key == "wikipedia") {
    paintWikipediaLetter(cr, s);
  } else if (key == "browser") {
    strokeCircle(cr, centredBox(s, 0.66 * s, 0.66 * s), withAlpha(kWhite, 0.92), 0.065 * s);
    appendCompassNeedlePath(cr, centredBox(s, 0.44 * s, 0.44 * s));
    fillOutline(cr, kWhite);
    // The hub covers the seam between the two needle halves, so it is painted last.
    fillCircle(cr, centredBox(s, 0.09 * s, 0.09 * s), kBrowserPurple);
  } else {
    paintGlyph(cr, s, tile.fallbackSystemIcon, 0.44 * s, kWhite);
  }
}

}  // namespace

std::string brandKey(std::string_view platformId, std::string_view platformName) {
  static constexpr std::string_view kBrandIds[] = {"youtube", "ytmusic", "instagram", "telegram", "facebook",
                                                   "twitter", "reddit",  "twitch",    "wikipedia", "browser"};
  // An exact id wins over the name: the id "reddit" with a name containing "youtube" gives
  // "reddit". Any other id is ignored and the name decides.
  for (std::string_view id : kBrandIds) {
    if (platformId == id) return std::string(id);
  }
  std::string n(platformName);
  // Only ASCII letters are folded: every keyword is ASCII.
  std::transform(n.begin(), n.end(), n.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&n](std::string_view word) { return n.find(word) != std::string::npos; };
  // This test must come before the plain "youtube" one, which would also match "YouTube Music".
  if (has("youtube") && has("music")) return "ytmusic";
  if (has("youtube")) return "youtube";
  if (has("insta")) return "instagram";
  if (has("telegram")) return "telegram";
  if (has("facebook") || n == "fb") return "facebook";
  // A lone "x" is compared with the whole name, since as a substring it would match a name like
  // "Box"; "fb" above is treated the same way.
  if (has("twitter") || n == "x" || has("x /")) return "twitter";
  if (has("reddit")) return "reddit";
  if (has("twitch")) return "twitch";
  if (has("wiki")) return "wikipedia";
  if (has("browser")) return "browser";
  return "custom";
}

// One closed outline from the nose at the top right, round the left tip and the notch at (0.44,
// 0.65), to the tail.
void appendTelegramPlanePath(cairo_t* cr, IconRect box) {
  const Outline o{cr, box};
  o.move(0.96, 0.06);
  o.line(0.04, 0.46);
  o.line(0.34, 0.6);
  o.line(0.8, 0.22);
  o.line(0.44, 0.65);
  o.line(0.44, 0.92);
  o.line(0.62, 0.74);
  o.line(0.82, 0.94);
  o.close();
}

void appendFacebookFPath(cairo_t* cr, IconRect box) {
  const Outline o{cr, box};
  o.move(0.65, 1);
  o.line(0.65, 0.55);
  o.line(0.84, 0.55);
  o.line(0.88, 0.37);
  o.line(0.65, 0.37);
  o.line(0.65, 0.25);
  // The end point comes first, then the control point. Here the control is the square corner
  // (0.65, 0.16), which the curve rounds off.
  o.quad(0.78, 0.16, 0.65, 0.16);
  o.line(0.9, 0.16);
  o.line(0.9, 0.01);
  o.quad(0.7, 0, 0.8, 0);
  o.quad(0.42, 0.24, 0.42, 0);
  o.line(0.42, 0.37);
  o.line(0.22, 0.37);
  o.line(0.22, 0.55);
  o.line(0.42, 0.55);
  o.line(0.42, 1);
  o.close();
}

// Two separate slanted bars: the falling one is 0.21 of the box wide, the rising one 0.14.
void appendXLogoPath(cairo_t* cr, IconRect box) {
  const Outline o{cr, box};
  o.move(0.08, 0.06);
  o.line(0.29, 0.06);
  o.line(0.92, 0.94);
  o.line(0.71, 0.94);
  o.close();
  o.move(0.88, 0.06);
  o.line(0.74, 0.06);
  o.line(0.12, 0.94);
  o.line(0.26, 0.94);
  o.close();
}

void appendTwitchBubblePath(cairo_t* cr, IconRect box) {
  const Outline o{cr, box};
  o.move(0.14, 0);
  o.line(1, 0);
  o.line(1, 0.66);
  o.line(0.72, 0.9);
  o.line(0.45, 0.9);
  o.line(0.24, 1);
  o.line(0.24, 0.9);
  o.line(0, 0.9);
  o.line(0, 0.2);
  o.close();
}

// Two triangles with their tips at the top right and bottom left share the edge between (0.4,
// 0.42) and (0.58, 0.6).
void appendCompassNeedlePath(cairo_t* cr, IconRect box) {
  const Outline o{cr, box};
  o.move(0.88, 0.12);
  o.line(0.58, 0.6);
  o.line(0.4, 0.42);
  o.close();
  o.move(0.12, 0.88);
  o.line(0.4, 0.42);
  o.line(0.58, 0.6);
  o.close();
}

void appendContinuousRoundedRect(cairo_t* cr, IconRect box, double radius) {
  const double half = std::min(box.width, box.height) / 2;
  // Neither side of the box may be negative, because std::clamp needs its lower bound not to
  // exceed the upper. An empty box gives r = 0 and leaves below, before r is used as a divisor.
  double r = std::clamp(radius, 0.0, half);
  if (r <= 0) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    return;
  }
  // Smoothing 0.6: each corner takes 1.6 r of its edges; shorter sides take
  // less smoothing, down to a plain quarter circle.
  const double smoothing = std::clamp(half / r - 1, 0.0, 0.6);
  // The length of edge one corner uses, never more than half the shorter side. With half = 50 and
  // r = 40, smoothing is 0.25 and p is 50, so neighbouring corners just meet. With r = 26,
  // smoothing is 0.6 and p is 41.6.
  const double p = (1 + smoothing) * r;
  const double arcDegrees = 90 * (1 - smoothing);
  // Despite its name, this is the arc's extent along one edge: the chord 2 r sin(angle / 2), lying
  // at 45 degrees, divided by the square root of 2. For r = 26 and an arc of 36 degrees it is
  // about 11.4.
  const double arcChord = std::sin(radians(arcDegrees / 2)) * r * std::sqrt(2.0);
  const double alpha = (90 - arcDegrees) / 2;
  const double p3ToP4 = r * std::tan(radians(alpha / 2));
  // The easing curve ends turned by this angle from the edge, 27 degrees at full smoothing. The 36
  // degree arc starts with the same tangent, so the two join without a kink.
  const double beta = 45 * smoothing;
  const double c = p3ToP4 * std::cos(radians(beta));
  const double d = c * std::tan(radians(beta));
  // Chosen so that a + b + c + arcChord + d equals p. For r = 26, b is about 7.3 and a about 14.6.
  const double b = (p - arcChord - c - d) / 3;
  const double a = 2 * b;

  struct Corner {
    double kx, ky;  // the corner point
    double ux, uy;  // direction of the edge arriving at it
    double vx, vy;  // direction of the edge leaving it
  };
  const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
  // Clockwise on screen, starting on the top edge.
  const Corner corners[] = {
      {x1, y0, 1, 0, 0, 1}, {x1, y1, 0, 1, -1, 0}, {x0, y1, -1, 0, 0, -1}, {x0, y0, 0, -1, 1, 0}};
  cairo_new_sub_path(cr);
  bool first = true;
  for (const Corner& k : corners) {
    // (along, across): `along` from the transition's start towards the
    // corner, `across` away from the arriving edge.
    auto at = [&](double along, double across, double& x, double& y) {
      x = k.kx - p * k.ux + along * k.ux + across * k.vx;
      y = k.ky - p * k.uy + along * k.uy + across * k.vy;
    };
    double sx, sy;
    at(0, 0, sx, sy);
    // The first corner opens the subpath; each later one draws the straight edge leading to it,
    // and closing the path adds the last edge.
    if (first) {
      cairo_move_to(cr, sx, sy);
      first = false;
    } else {
      cairo_line_to(cr, sx, sy);
    }
    double c1x, c1y, c2x, c2y, ex, ey;
    at(a, 0, c1x, c1y);
    at(a + b, 0, c2x, c2y);
    at(a + b + c, d, ex, ey);
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, ex, ey);
    // The arc between the two easing curves, mirrored about the corner's
    // diagonal: (along, across) -> (p - across, p - along).
    double cx, cy, mx, my;
    // The arc's centre lies r back from the corner along both edges: for a 100 square with r = 26,
    // the top right one is (74, 26).
    at(p - r, r, cx, cy);
    at(p - d, p - (a + b + c), mx, my);
    const double start = std::atan2(ey - cy, ex - cx);
    // atan2 stays within half a turn either way, so an end below the start is raised by full
    // turns. A plain quarter arc at the top left may run from 180 to -90 degrees, which becomes
    // 270.
    double end = std::atan2(my - cy, mx - cx);
    while (end < start) end += 2 * kPi;
    cairo_arc(cr, cx, cy, r, start, end);
    // The first easing curve mirrored and traced backwards, so its control points come in reverse
    // order and it ends p away from the corner on the leaving edge.
    at(p, p - (a + b), c1x, c1y);
    at(p, p - a, c2x, c2y);
    at(p, p, ex, ey);
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, ex, ey);
  }
  cairo_close_path(cr);
}

// Fills the whole square with sharp corners; the rounding is done by paintBrandIcon. The saved
// state keeps the colours and stroke settings used here from reaching the caller.
void paintBrandTile(cairo_t* cr, const BrandTile& tile) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  paintBackground(cr, tile);
  paintMark(cr, tile);
  cairo_restore(cr);
}

void paintBrandIcon(cairo_t* cr, const BrandTile& tile, cairo_surface_t* remoteImage) {
  const double s = tile.size;
  cairo_save(cr);
  // The content goes into a group that then fills the rounded square: one
  // anti-aliased edge for the whole icon, cheaper than clipping every layer.
  cairo_rectangle(cr, 0, 0, s, s);
  // Besides cutting off overflow, the clip limits the group's temporary surface to the icon's
  // area.
  cairo_clip(cr);
  cairo_push_group(cr);
  // A missing image counts as 0 by 0 and, like an empty one, falls back to the tile.
  const int width = remoteImage ? cairo_image_surface_get_width(remoteImage) : 0;
  const int height = remoteImage ? cairo_image_surface_get_height(remoteImage) : 0;
  if (width > 0 && height > 0) {
    // Scaled to fill: the whole square covered, centred, the overflow cut off.
    cairo_save(cr);
    // The larger ratio covers both sides: a 100 by 50 image in a 42 square is scaled by 0.84 to 84
    // by 42 and shifted left by 21.
    const double scale = std::max(s / width, s / height);
    cairo_translate(cr, (s - width * scale) / 2, (s - height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, remoteImage, 0, 0);
    // The filter belongs to the pattern that the line above just created, so it has to be set
    // after it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
  } else {
    paintBrandTile(cr, tile);
  }
  cairo_pop_group_to_source(cr);
  cairo_new_path(cr);
  appendContinuousRoundedRect(cr, {0, 0, s, s}, kClipRadius * s);
  cairo_fill(cr);
  cairo_restore(cr);
}

void paintGoogleGMark(cairo_t* cr, double size) {
  cairo_save(cr);
  cairo_new_path(cr);
  const double m = size;  // the canvas is the square itself
  const double cx = 0.5 * size, cy = 0.5 * size;
  cairo_arc(cr, cx, cy, size / 2, 0, 2 * kPi);
  // The clip turns the white square painted next into a disc and holds for the rest of the mark.
  cairo_clip(cr);
  solid(cr, size, kWhite);
  const double r = 0.3 * m;
  struct Arc {
    IconColor color;
    double start, end;  // degrees, clockwise on screen
  };
  // Order matters, as each arc covers the end of an earlier one: green overlaps yellow from 135 to
  // 138 degrees, blue overlaps green from 35 to 42. Yellow's end at 210 is red's start at -150.
  // The gap from -40 to -5 is the letter's opening.
  static constexpr Arc kArcs[] = {
      {{0.92, 0.26, 0.21}, -150, -40},
      {{0.98, 0.74, 0.02}, 135, 210},
      {{0.2, 0.66, 0.33}, 35, 138},
      {{0.26, 0.52, 0.96}, -5, 42},
  };
  for (const Arc& arc : kArcs) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, radians(arc.start), radians(arc.end));
    setColor(cr, arc.color);
    setStroke(cr, 0.145 * m);
    cairo_stroke(cr);
  }
  // The crossbar runs from the centre to 0.8 of the size, which is the middle of the ring's stroke
  // (0.5 + 0.3), and has the colour of the blue arc it meets.
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, 0.8 * size, 0.5 * size);
  setColor(cr, {0.26, 0.52, 0.96});
  setStroke(cr, 0.135 * m);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace tirn::runtime
