/*
 * Draws a platform's web-clip icon with cairo and pango and encodes it as PNG in memory.
 * renderPlatformIconPNG() makes the surface, scales it so that the drawing code works on a
 * 180-unit square, picks a design through webClipIconKey() and lets draw() paint it. The shape
 * helpers share the cairo context's current path: one function builds it, then fill() or stroke()
 * paints and clears it, so a polygon or oval must be painted before the next one is built.
 */
#include "app/services/platform_icon_renderer.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/cairo_shapes.h"

namespace tirn::services {

namespace {

// Goes through unsigned char because std::tolower is undefined for negative values, which the
// bytes of non-ASCII text can be.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

struct Color {
  double r, g, b;
};

constexpr double kSide = kWebClipIconSide;

void fillSolid(cairo_t* cr, Color c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_paint(cr);
}

void fillGradient(cairo_t* cr, Color from, Color to) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kSide, kSide);
  cairo_pattern_add_color_stop_rgb(gradient, 0, from.r, from.g, from.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, to.r, to.g, to.b);
  // The square's corners project to offsets 0, 0.5, 0.5 and 1, so the gradient covers all of it;
  // outside that range this mode paints nothing.
  cairo_pattern_set_extend(gradient, CAIRO_EXTEND_NONE);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
}

void polygon(cairo_t* cr, std::initializer_list<std::array<double, 2>> points) {
  cairo_new_path(cr);
  for (const auto& p : points) cairo_line_to(cr, p[0], p[1]);
  cairo_close_path(cr);
}

// Draws a unit circle under a shifted and stretched matrix: 34, 34, 112, 112 gives centre (90, 90)
// and radius 56. The matrix is restored before the caller strokes, or the line width would be
// stretched too; the path itself survives cairo_restore(). Neither w nor h may be zero, which
// would make the matrix singular.
void oval(cairo_t* cr, double x, double y, double w, double h) {
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_close_path(cr);
}

void fill(cairo_t* cr, Color c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_fill(cr);
}

void stroke(cairo_t* cr, Color c, double width) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

bool hasFamily(const char* family) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family) == 0;
  // Only the array is ours to free; the families belong to the font map.
  g_free(families);
  return found;
}

// `text` with its layout's top-left corner at (x, y).
void text(cairo_t* cr, const std::string& text, const char* family, PangoWeight weight, double size, Color c,
          double x, double y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family);
  pango_font_description_set_weight(font, weight);
  // An absolute size does not depend on the font resolution: 96 means 96 units of the icon's grid.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

constexpr Color kWhite{1, 1, 1};
constexpr Color kBlack{0, 0, 0};

// The first character of `name`, upper-cased (a whole UTF-8 character).
std::string initialOf(const std::string& name) {
  if (name.empty() || !g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr))
    return kWebClipPlaceholderLetter;
  gunichar first = g_unichar_toupper(g_utf8_get_char(name.c_str()));
  // g_unichar_to_utf8() writes at most 6 bytes and no terminator; the zeroed buffer supplies it.
  char buffer[8] = {};
  g_unichar_to_utf8(first, buffer);
  return buffer;
}

void draw(cairo_t* cr, const std::string& key, const std::string& name) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  if (key == "youtube") {
    fillSolid(cr, {1, 0, 0});
    polygon(cr, {{68, 52}, {132, 90}, {68, 128}});
    fill(cr, kWhite);
  } else if (key == "ytmusic") {
    fillGradient(cr, {0.96, 0.06, 0.14}, {0.65, 0, 0.08});
    oval(cr, 34, 34, 112, 112);
    stroke(cr, kWhite, 10);
    polygon(cr, {{74, 60}, {124, 90}, {74, 120}});
    fill(cr, kWhite);
  } else if (key == "instagram") {
    fillGradient(cr, {0.99, 0.72, 0.25}, {0.56, 0.18, 0.73});
    platform::appendRoundedRect(cr, 38, 38, 104, 104, 28);
    stroke(cr, kWhite, 11);
    oval(cr, 64, 64, 52, 52);
    stroke(cr, kWhite, 11);
    oval(cr, 116, 50, 14, 14);
    fill(cr, kWhite);
  } else if (key == "facebook") {
    fillGradient(cr, {0.09, 0.47, 0.95}, {0.05, 0.36, 0.79});
    text(cr, "f", "Sans", PANGO_WEIGHT_HEAVY, 132, kWhite, 66, 20);
  } else if (key == "telegram") {
    fillGradient(cr, {0.22, 0.68, 0.89}, {0.12, 0.59, 0.78});
    polygon(cr, {{34, 90}, {140, 44}, {114, 138}, {82, 106}});
    fill(cr, kWhite);
  } else if (key == "twitter") {
    fillSolid(cr, {0.05, 0.06, 0.08});
    cairo_new_path(cr);
    cairo_move_to(cr, 48, 48);
    cairo_line_to(cr, 132, 132);
    cairo_move_to(cr, 132, 48);
    cairo_line_to(cr, 48, 132);
    // Round caps lengthen each bar by 7 units at both ends, half the line width. The setting stays
    // on the context, but this stroke is the last of the design.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    stroke(cr, kWhite, 14);
  } else if (key == "reddit") {
    fillGradient(cr, {1, 0.34, 0.13}, {0.9, 0.23, 0});
    for (auto [x, y, w, h] : std::initializer_list<std::array<double, 4>>{
             {38, 66, 104, 70}, {30, 80, 22, 22}, {128, 80, 22, 22}, {110, 34, 18, 18}}) {
      oval(cr, x, y, w, h);
      fill(cr, kWhite);
    }
    oval(cr, 62, 88, 16, 16);
    fill(cr, {1, 0.27, 0});
    oval(cr, 102, 88, 16, 16);
    fill(cr, {1, 0.27, 0});
  } else if (key == "twitch") {
    fillGradient(cr, {0.57, 0.27, 1}, {0.42, 0.16, 0.85});
    platform::appendRoundedRect(cr, 44, 40, 92, 84, 16);
    fill(cr, kWhite);
    cairo_rectangle(cr, 74, 62, 10, 26);
    cairo_rectangle(cr, 102, 62, 10, 26);
    fill(cr, {0.57, 0.27, 1});
  } else if (key == "wikipedia") {
    fillSolid(cr, {0.96, 0.96, 0.98});
    // Pango substitutes another font for a missing family, so the fallback to Sans is chosen
    // explicitly.
    if (hasFamily("Georgia"))
      text(cr, "W", "Georgia", PANGO_WEIGHT_BOLD, 104, kBlack, 34, 30);
    else
      text(cr, "W", "Sans", PANGO_WEIGHT_BOLD, 104, kBlack, 34, 30);
  } else if (key == "browser") {
    fillGradient(cr, {0.48, 0.22, 0.96}, {0.15, 0.68, 0.98});
    oval(cr, 30, 30, 120, 120);
    stroke(cr, kWhite, 11);
    polygon(cr, {{128, 52}, {98, 102}, {52, 128}, {82, 78}});
    fill(cr, kWhite);
    oval(cr, 82, 82, 16, 16);
    fill(cr, {0.48, 0.22, 0.96});
  } else {
    fillGradient(cr, {0.55, 0.36, 0.96}, {0.3, 0.11, 0.58});
    text(cr, initialOf(name), "Sans", PANGO_WEIGHT_HEAVY, 96, kWhite, 56, 36);
  }
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  // cairo may hand over the PNG in several pieces, so each is appended.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// An exact id, ignoring case, wins over the name; only then is the name searched for parts. Id
// "youtube" with name "YouTube Music" gives "youtube", while an unknown id with that name gives
// "ytmusic". The browser design can be reached by id only.
std::string webClipIconKey(const std::string& id, const std::string& name) {
  static const char* const kKnownIds[] = {"youtube", "ytmusic", "instagram", "facebook", "telegram",
                                          "twitter", "reddit",  "twitch",    "wikipedia", "browser"};
  const std::string lid = lower(id);
  for (const char* known : kKnownIds)
    if (lid == known) return known;
  const std::string n = lower(name);
  if (contains(n, "youtube") && contains(n, "music")) return "ytmusic";
  if (contains(n, "youtube")) return "youtube";
  if (contains(n, "insta")) return "instagram";
  if (contains(n, "face")) return "facebook";
  if (contains(n, "telegram")) return "telegram";
  // A lone x counts only as the whole name or before " /"; searching for the bare letter would
  // also catch "Netflix".
  if (contains(n, "twitter") || contains(n, "x /") || n == "x") return "twitter";
  if (contains(n, "reddit")) return "reddit";
  if (contains(n, "twitch")) return "twitch";
  if (contains(n, "wiki")) return "wikipedia";
  return "custom";
}

std::string renderPlatformIconPNG(const runtime::TirnPlatform& platform, int scale) {
  // Zero or less would give an unusable surface and a singular or mirrored matrix.
  scale = std::max(scale, 1);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWebClipIconSide * scale, kWebClipIconSide * scale);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  draw(cr, webClipIconKey(platform.id, platform.name), platform.name);
  cairo_destroy(cr);
  std::string png;
  // A failed surface turns the drawing calls above into no-ops, so its status is checked once
  // here. The string is cleared because a write that fails midway may have left part of a PNG in
  // it.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_write_to_png_stream(surface, appendPng, &png) != CAIRO_STATUS_SUCCESS)
    png.clear();
  cairo_surface_destroy(surface);
  return png;
}

}  // namespace tirn::services
