/*
 * Creates drawing areas that paint themselves with cairo whenever GTK asks. Parameters for a
 * drawing are copied to the heap and owned by its widget, so callers need to keep nothing.
 * Gradient text is measured once for its requested size and laid out again at each draw through
 * the same helper, which keeps measurement and drawing in agreement.
 */
#include "app/screens/drawn_views.h"

#include <cmath>

#include "platform/cairo_shapes.h"

namespace tirn::screens {
namespace {

// Ties the lifetime of `data` to the area: GTK runs the deleter when the draw function is replaced
// or the widget is finalised. The draw function gets an untyped pointer and must cast it to the
// same T.
template <typename T>
void setDraw(GtkWidget* area, T* data, void (*draw)(GtkDrawingArea*, cairo_t*, int, int, gpointer)) {
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), draw, data,
                                 [](gpointer p) { delete static_cast<T*>(p); });
}

struct GradientText {
  std::string text;
  double pointSize;
  int weight;
  Rgba from, to;
};

// Returns a new layout that the caller must release with g_object_unref().
PangoLayout* layoutFor(GtkWidget* widget, const GradientText& spec) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, spec.text.c_str());
  // The theme's face (the widget is measured before it is styled), at the
  // size in the screens' points, which are CSS pixels.
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Inter, Cantarell, sans-serif");
  // The absolute size is in Pango units, 1024 to a pixel: 20 becomes 20480. A plain point size
  // would be scaled by the display's font resolution instead.
  pango_font_description_set_absolute_size(font, spec.pointSize * PANGO_SCALE);
  pango_font_description_set_weight(font, static_cast<PangoWeight>(spec.weight));
  pango_layout_set_font_description(layout, font);
  // The layout has taken a copy, so the description can go.
  pango_font_description_free(font);
  return layout;
}

}  // namespace

// Makes a widget that requests exactly the text's measured size. Text and style are fixed from
// then on; a change needs a new widget.
GtkWidget* makeGradientText(const std::string& text, double pointSize, int weight, Rgba from, Rgba to) {
  GtkWidget* area = gtk_drawing_area_new();
  auto* spec = new GradientText{text, pointSize, weight, from, to};
  PangoLayout* layout = layoutFor(area, *spec);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), width);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), height);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  setDraw(area, spec, [](GtkDrawingArea* drawing, cairo_t* cr, int w, int h, gpointer data) {
    const auto& s = *static_cast<GradientText*>(data);
    PangoLayout* layout = layoutFor(GTK_WIDGET(drawing), s);
    cairo_move_to(cr, 0, 0);
    // The glyph outlines become the current path, so the fill below paints the gradient in the
    // shape of the letters.
    pango_cairo_layout_path(cr, layout);
    // The gradient spans the allocated area rather than the text, so an area stretched beyond its
    // request shows only part of the colour change on the letters.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgba(gradient, 0, s.from.red, s.from.green, s.from.blue, s.from.alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, s.to.red, s.to.green, s.to.blue, s.to.alpha);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    g_object_unref(layout);
  });
  // Painted text is invisible to assistive technology, so the same string is given as the label.
  gtk_accessible_update_property(GTK_ACCESSIBLE(area), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
  return area;
}

namespace {
struct Dashed {
  double radius, dash;
  Rgba color;
};
}  // namespace

GtkWidget* makeDashedOutline(double radius, double dash, Rgba color) {
  GtkWidget* area = gtk_drawing_area_new();
  // Pointer events pass through to whatever lies under the outline.
  gtk_widget_set_can_target(area, FALSE);
  gtk_accessible_update_state(GTK_ACCESSIBLE(area), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  setDraw(area, new Dashed{radius, dash, color}, [](GtkDrawingArea*, cairo_t* cr, int w, int h, gpointer data) {
    const auto& d = *static_cast<Dashed*>(data);
    // Half a pixel of inset keeps the 1 wide line inside the widget: at width 100 the path runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100.
    platform::appendRoundedRect(cr, 0.5, 0.5, w - 1, h - 1, d.radius);
    // With a single length cairo uses it for dashes and gaps in turn: 6 gives 6 on, 6 off.
    cairo_set_dash(cr, &d.dash, 1, 0);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, d.color.red, d.color.green, d.color.blue, d.color.alpha);
    cairo_stroke(cr);
  });
  return area;
}

GtkWidget* makeAppLogo(int size) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), size);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), size);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  // The drawing depends on its size alone, so there is no data to own and setDraw() is not needed.
  gtk_drawing_area_set_draw_func(
      GTK_DRAWING_AREA(area),
      [](GtkDrawingArea*, cairo_t* cr, int w, int h, gpointer) {
        // A violet tile with a white play mark over a lighter ring: any
        // square picture serves as the logo.
        cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, w, h);
        cairo_pattern_add_color_stop_rgb(bg, 0, 0.45, 0.12, 0.92);
        cairo_pattern_add_color_stop_rgb(bg, 1, 0.16, 0.05, 0.42);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, bg);
        cairo_fill(cr);
        cairo_pattern_destroy(bg);
        // Everything scales with the width: at 100 the radius is 30 and the 6 wide ring covers
        // radii 27 to 33.
        double cx = w / 2.0, cy = h / 2.0, r = w * 0.3;
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_set_line_width(cr, w * 0.06);
        cairo_stroke(cr);
        // At size 100 the triangle has its left corners at (39.5, 33.5) and (39.5, 66.5) and its
        // tip at (68, 50), a little right of centre to balance its shape.
        cairo_move_to(cr, cx - r * 0.35, cy - r * 0.55);
        cairo_line_to(cr, cx + r * 0.6, cy);
        cairo_line_to(cr, cx - r * 0.35, cy + r * 0.55);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
      },
      nullptr, nullptr);
  gtk_accessible_update_state(GTK_ACCESSIBLE(area), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  return area;
}

}  // namespace tirn::screens
