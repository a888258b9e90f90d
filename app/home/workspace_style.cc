/*
 * Draws the orb with cairo, wraps it in a drawing area, and builds icon buttons. Every measure of
 * the drawing is a fraction of the size it is given, so one routine serves all sizes.
 */
#include "app/home/workspace_style.h"

#include <cmath>
#include <string>

#include "app/home/home_theme.h"
#include "app/screens/ui_helpers.h"

namespace tirn::home {
namespace {

void onDrawOrb(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer) {
  // The area may be given more room than it asked for, so the orb takes the largest centred
  // square.
  const double size = std::min(width, height);
  drawTavixOrb(cr, (width - size) / 2, (height - size) / 2, size);
}

}  // namespace

void installWorkspaceStyle(GdkDisplay* display) {
  // installHomeTheme() takes no display, so null or any display but the default one is ignored.
  if (display && display == gdk_display_get_default()) installHomeTheme();
}

void drawTavixOrb(cairo_t* cr, double x, double y, double size) {
  const double r = size / 2;
  const double cx = x + r;
  const double cy = y + r;
  cairo_save(cr);
  // Body: a violet sphere lit from the top leading side.
  cairo_pattern_t* body = cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.4 * r, 0.1 * r, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.93, 0.80, 1.00);
  cairo_pattern_add_color_stop_rgb(body, 0.35, 0.72, 0.40, 1.00);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.30, 0.10, 0.62);
  // cairo_save() does not set the path aside, so `cr` must come without a current point, or the
  // arc would be joined to it by a line.
  cairo_arc(cr, cx, cy, r * 0.96, 0, 2 * M_PI);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);
  // A ring and an inner spark.
  cairo_set_line_width(cr, std::max(1.0, size * 0.05));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_move_to(cr, cx, cy - 0.34 * r);
  // Each side of the spark is a curve with both control points close to the centre, which pulls it
  // inwards and leaves four sharp tips. At size 48, r is 24, so the tips lie about 8 from the
  // centre, inside the ring at about 15.
  cairo_curve_to(cr, cx + 0.05 * r, cy - 0.05 * r, cx + 0.05 * r, cy - 0.05 * r, cx + 0.34 * r, cy);
  cairo_curve_to(cr, cx + 0.05 * r, cy + 0.05 * r, cx + 0.05 * r, cy + 0.05 * r, cx, cy + 0.34 * r);
  cairo_curve_to(cr, cx - 0.05 * r, cy + 0.05 * r, cx - 0.05 * r, cy + 0.05 * r, cx - 0.34 * r, cy);
  cairo_curve_to(cr, cx - 0.05 * r, cy - 0.05 * r, cx - 0.05 * r, cy - 0.05 * r, cx, cy - 0.34 * r);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

GtkWidget* tavixOrbNew(int size) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), size);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), size);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), onDrawOrb, nullptr, nullptr);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  return area;
}

GtkWidget* iconButton(GtkWidget* child, const char* accessibleName, const char* cssClass) {
  GtkWidget* button = screens::makeButton(child, accessibleName, {}, nullptr);
  if (cssClass) gtk_widget_add_css_class(button, cssClass);
  // An icon shows no text, so the accessible name doubles as the tooltip.
  gtk_widget_set_tooltip_text(button, accessibleName);
  return button;
}

}  // namespace tirn::home
