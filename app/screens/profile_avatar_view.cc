/*
 * Paints a round avatar with cairo inside a GTK drawing area. update() stores the photo, the name
 * and the sign-in state and asks for a redraw; GTK later calls draw(), which lets avatarContent()
 * choose what to show, paints it in the largest centred square and strokes the outline last, over
 * its edge. The drawing area holds a plain pointer to the view, which ties the draw function to
 * the view's lifetime.
 */
#include "app/screens/profile_avatar_view.h"

#include <cmath>

#include "app/runtime/brand_icon_painter.h"
#include "app/runtime/localized.h"
#include "app/screens/profile_photo_model.h"

namespace tirn::screens {
namespace {

void circlePath(cairo_t* cr, double cx, double cy, double radius) {
  // Clears any path left over; otherwise cairo_arc() would draw a line from the old current point
  // to the start of the arc.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_close_path(cr);
}

}  // namespace

void drawProviderMark(cairo_t* cr, double x, double y, double size) {
  // The painter is given only a size, so the position comes from the translation, and restoring
  // keeps that shift away from the caller's later drawing.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  runtime::paintGoogleGMark(cr, size);
  cairo_restore(cr);
}

TavixProfileAvatarView::TavixProfileAvatarView(int size) : size_(size) {
  // Created through g_object_new() because GTK lets the accessible role be set only while the
  // widget is being built.
  area_ = platform::GObjectPtr<GtkWidget>::retain(
      GTK_WIDGET(g_object_new(GTK_TYPE_DRAWING_AREA, "accessible-role", GTK_ACCESSIBLE_ROLE_IMG, nullptr)));
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_.get()), size);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_.get()), size);
  gtk_widget_set_halign(area_.get(), GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area_.get(), GTK_ALIGN_CENTER);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), draw, this, nullptr);
  gtk_accessible_update_property(GTK_ACCESSIBLE(area_.get()), GTK_ACCESSIBLE_PROPERTY_LABEL, tr("Profile photo"), -1);
}

TavixProfileAvatarView::~TavixProfileAvatarView() {
  // area_ is a counted reference, so a parent may keep the widget after the view is gone; without
  // this, its next redraw would call draw() with a dangling pointer.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), nullptr, nullptr, nullptr);
}

void TavixProfileAvatarView::update(GdkPixbuf* avatarImage, const std::string& displayName, bool isSignedIn) {
  image_ = platform::GObjectPtr<GdkPixbuf>::retain(avatarImage);
  displayName_ = displayName;
  isSignedIn_ = isSignedIn;
  // This only marks the area as dirty, so several updates before the next frame cost one repaint.
  gtk_widget_queue_draw(area_.get());
}

void TavixProfileAvatarView::draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* self = static_cast<TavixProfileAvatarView*>(data);
  // An area of 60 by 40 gives size 40, x 10, y 0 and a circle of radius 20 around (30, 20).
  double size = std::min(width, height);
  double x = (width - size) / 2, y = (height - size) / 2, r = size / 2;
  double cx = x + r, cy = y + r;
  switch (avatarContent(self->image_.get() != nullptr, self->displayName_)) {
    case AvatarContent::kPhoto: {
      GdkPixbuf* image = self->image_.get();
      double w = gdk_pixbuf_get_width(image), h = gdk_pixbuf_get_height(image);
      // A 200 by 100 photo in a circle of 40 takes the larger of 0.2 and 0.4, is drawn 80 by 40
      // and loses 20 on either side.
      double scale = std::max(size / w, size / h);  // fill: the middle shows
      cairo_save(cr);
      circlePath(cr, cx, cy, r);
      cairo_clip(cr);
      // The shift comes before the scaling because it is measured in widget units, not in the
      // photo's pixels.
      cairo_translate(cr, cx - w * scale / 2, cy - h * scale / 2);
      cairo_scale(cr, scale, scale);
      gdk_cairo_set_source_pixbuf(cr, image, 0, 0);
      // The filter belongs to the source pattern, so it can be set only after the pixbuf has
      // become the source.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      break;
    }
    case AvatarContent::kMonogram: {
      cairo_pattern_t* gradient = cairo_pattern_create_linear(x, y, x + size, y + size);
      cairo_pattern_add_color_stop_rgb(gradient, 0, 0.52, 0.22, 0.96);
      cairo_pattern_add_color_stop_rgb(gradient, 1, 0.78, 0.40, 1.00);
      circlePath(cr, cx, cy, r);
      cairo_set_source(cr, gradient);
      cairo_fill(cr);
      // The context holds its own reference to the gradient, so this one has to be given up here.
      cairo_pattern_destroy(gradient);
      PangoLayout* layout = pango_cairo_create_layout(cr);
      std::string initial = avatarInitial(self->displayName_);
      pango_layout_set_text(layout, initial.c_str(), -1);
      PangoFontDescription* font = pango_font_description_new();
      pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
      // Pango takes the absolute size in its own units, hence PANGO_SCALE; an avatar of 40 gets a
      // 17.6-pixel letter.
      pango_font_description_set_absolute_size(font, size * 0.44 * PANGO_SCALE);
      pango_layout_set_font_description(layout, font);
      pango_font_description_free(font);
      int textWidth = 0, textHeight = 0;
      pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_move_to(cr, cx - textWidth / 2.0, cy - textHeight / 2.0);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
      break;
    }
    case AvatarContent::kProviderMark:
      drawProviderMark(cr, x, y, size);
      break;
  }
  double line = avatarOutlineWidth(self->size_);
  // A stroke lies half on each side of its path, so the radius gives up half the line to keep the
  // outline inside the circle. At size 40 the line is 2 and the path's radius 19.
  circlePath(cr, cx, cy, r - line / 2);
  if (self->isSignedIn_) {
    cairo_set_source_rgb(cr, 48 / 255.0, 209 / 255.0, 88 / 255.0);
  } else {
    cairo_set_source_rgba(cr, 191 / 255.0, 90 / 255.0, 242 / 255.0, 0.75);
  }
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

}  // namespace tirn::screens
