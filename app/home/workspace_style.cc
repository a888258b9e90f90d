#include "app/home/workspace_style.h"

#include <cmath>
#include <string>

#include "app/runtime/system_symbols.h"

namespace tirn::home {
namespace {

constexpr const char kStyle[] = R"css(
.orb-button, .orb-menu-close, .orb-menu-row, .mini-button, .browser-tool, .blocked-capsule, .search-go, .quick-tile {
  background-image: none; text-shadow: none; -gtk-icon-shadow: none; outline-color: rgba(199, 128, 255, 0.6);
}
.orb-button { padding: 0; background: none; border: none; box-shadow: none; min-width: 0; min-height: 0; }
.orb-backdrop { background-color: rgba(0, 0, 0, 0.42); }
.orb-menu-panel {
  padding: 14px; border-radius: 20px;
  background-image: linear-gradient(135deg, rgb(28, 15, 56), rgb(15, 10, 33));
  border: 1.2px solid rgba(166, 89, 255, 0.65);
  box-shadow: 0 6px 18px rgba(175, 82, 222, 0.55);
}
.orb-menu-title { font-size: 15px; font-weight: 700; color: white; }
.orb-menu-close { color: rgb(199, 128, 255); padding: 2px; min-width: 0; min-height: 0; background: none; border: none; box-shadow: none; }
.orb-menu-row {
  padding: 9px 10px; border-radius: 12px;
  background-image: linear-gradient(90deg, rgb(36, 20, 71), rgb(26, 15, 54));
  border: 1px solid rgba(166, 89, 255, 0.45);
}
.orb-menu-row image { color: rgb(199, 128, 255); }
.orb-menu-row label { font-size: 15px; font-weight: 600; color: white; }
.media-player { background-color: black; }
.media-player.mini {
  border-radius: 14px;
  box-shadow: 0 4px 12px rgba(175, 82, 222, 0.55);
}
.mini-outline { border-radius: 14px; box-shadow: inset 0 0 0 1.5px rgb(184, 102, 255); }
.mini-button { padding: 6px; border-radius: 999px; min-width: 0; min-height: 0; color: white;
  background-color: rgba(0, 0, 0, 0.75); border: none; box-shadow: none; }
.mini-button.accent { background-color: rgba(175, 82, 222, 0.85); }
.browser-workspace { background-image: linear-gradient(180deg, rgb(8, 5, 20), rgb(15, 8, 36)); }
.browser-header, .browser-toolbar { background-color: rgb(13, 8, 28); padding: 10px 14px; }
.browser-toolbar { padding: 8px 10px; }
.browser-title { font-size: 15px; font-weight: 700; color: white; }
.browser-tool { color: rgb(199, 128, 255); background: none; border: none; box-shadow: none; padding: 4px; min-width: 0; min-height: 0; }
.blocked-capsule { background-color: rgba(255, 255, 255, 0.08); border-radius: 999px; padding: 5px 10px; border: none; box-shadow: none; }
.blocked-capsule image { color: rgb(52, 199, 89); }
.blocked-capsule label { color: white; font-size: 11px; font-weight: 700; }
.browser-logo { border-radius: 22px; border: 1.5px solid rgba(175, 82, 222, 0.65);
  box-shadow: 0 6px 18px rgba(175, 82, 222, 0.55); background-color: rgb(20, 12, 40); }
.browser-heading { font-size: 28px; font-weight: 800; color: white; }
.browser-heading-x { color: rgb(191, 115, 255); }
.browser-heading-search { font-size: 28px; font-weight: 700; color: white; }
.browser-tagline { font-size: 12px; color: gray; }
.search-capsule { padding: 6px 6px 6px 16px; border-radius: 999px; background-color: rgb(26, 18, 51);
  border: 1.2px solid rgba(166, 89, 255, 0.6); margin: 0 18px; }
.search-capsule image.lilac { color: rgb(199, 128, 255); }
.search-capsule entry, .address-field { background: none; border: none; box-shadow: none; color: white; outline: none; }
.search-go { padding: 10px; box-shadow: none; border-radius: 999px; min-width: 0; min-height: 0; color: white; border: none;
  background-image: linear-gradient(135deg, rgb(133, 56, 245), rgb(189, 92, 255)); }
.search-go:hover, .quick-tile:hover, .orb-menu-row:hover { filter: brightness(1.15); }
.history-pill { padding: 6px 12px; border-radius: 999px; background-color: rgba(255, 255, 255, 0.05); }
.history-pill image, .history-strip image { color: rgb(52, 199, 89); }
.history-pill label { font-size: 11px; font-weight: 600; color: gray; }
.history-strip { padding: 4px 12px; background-color: rgb(10, 8, 23); }
.history-strip label { font-size: 10px; font-weight: 600; color: gray; }
.quick-title { font-size: 12px; font-weight: 700; color: rgb(199, 140, 255); margin: 0 4px; }
.quick-tile { padding: 10px 0; border-radius: 14px; background-color: rgb(23, 15, 43);
  border: 1px solid rgba(175, 82, 222, 0.28); box-shadow: none; }
.quick-tile label { font-size: 11px; font-weight: 600; color: white; }
.address-capsule { padding: 7px 10px; border-radius: 999px; background-color: rgb(28, 20, 54);
  border: 1px solid rgba(175, 82, 222, 0.35); }
.address-capsule text { font-size: 12px; }
)css";


void onDrawOrb(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer) {
  const double size = std::min(width, height);
  drawTavixOrb(cr, (width - size) / 2, (height - size) / 2, size);
}

}  // namespace

void installWorkspaceStyle(GdkDisplay* display) {
  if (!display || g_object_get_data(G_OBJECT(display), "tirn-workspace-style")) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyle, -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_set_data_full(G_OBJECT(display), "tirn-workspace-style", provider, g_object_unref);
}

GtkWidget* symbolImage(std::string_view symbol, int pixels) {
  GtkWidget* image = gtk_image_new_from_icon_name(runtime::iconNameForSymbol(symbol).c_str());
  gtk_image_set_pixel_size(GTK_IMAGE(image), pixels);
  return image;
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
  GtkWidget* button = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(button), child);
  if (cssClass) gtk_widget_add_css_class(button, cssClass);
  gtk_widget_set_tooltip_text(button, accessibleName);
  gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, accessibleName, -1);
  return button;
}

}  // namespace tirn::home
