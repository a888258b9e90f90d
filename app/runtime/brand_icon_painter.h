// The drawing of the brand icons, without GTK: cairo for shapes, pango for
// the one letter, the bundled symbols (system_symbols.h) for glyphs. The
// widget (brand_app_icon_view.h) calls these; tests and benchmarks render
// them into cairo image surfaces.
//
// Every length is a fraction of the icon's side s, so one description serves
// every size; the icon covers (0, 0)-(s, s) of the cairo user space. The
// caller's transform may scale (device scale for HiDPI): glyph masks are
// rasterised at the device size.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace tirn::runtime {

// sRGB components, 0 to 1.
struct IconColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

struct IconRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The brand key: the id when it is exactly one of the ten brand ids,
// otherwise keywords of the lower-cased name, otherwise "custom".
std::string brandKey(std::string_view platformId, std::string_view platformName);

// What the drawn tile needs.
struct BrandTile {
  std::string key;                 // a brandKey() result
  std::string fallbackSystemIcon;  // the "custom" design's glyph
  IconColor fallbackColor;         // the "custom" design's accent
  double size = 0;                 // the side s
  bool rightToLeft = false;        // gradients run from the trailing side then
};

// The five mark outlines: each appends one closed path (one or two
// subpaths) for `box` to the current path. Curves are cubic.
void appendTelegramPlanePath(cairo_t* cr, IconRect box);
void appendFacebookFPath(cairo_t* cr, IconRect box);
// Two bars of opposite winding: under the non-zero rule their crossing
// stays unfilled.
void appendXLogoPath(cairo_t* cr, IconRect box);
void appendTwitchBubblePath(cairo_t* cr, IconRect box);
void appendCompassNeedlePath(cairo_t* cr, IconRect box);

// A rounded rectangle with continuous corners: each corner eases from the
// straight edge into a circular arc through two cubic curves, so the
// curvature grows gradually instead of jumping as at a plain quarter circle.
// The transition starts 1.6 x `radius` from the corner (less when the side is
// too short for that).
void appendContinuousRoundedRect(cairo_t* cr, IconRect box, double radius);

// The tile: background and mark, unclipped, filling (0, 0)-(s, s).
void paintBrandTile(cairo_t* cr, const BrandTile& tile);

// The whole icon: `remoteImage` (scaled to fill, centred) when given, else
// the tile, clipped to the continuous rounded square of radius 0.26 s.
void paintBrandIcon(cairo_t* cr, const BrandTile& tile, cairo_surface_t* remoteImage);

// The round multicoloured G mark in a `size` x `size` square at the origin.
void paintGoogleGMark(cairo_t* cr, double size);

}  // namespace tirn::runtime
