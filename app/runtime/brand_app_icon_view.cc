/*
 * Wraps the cairo painters in GTK drawing areas of a fixed size. An icon's state is shared by its
 * draw function, which owns it for as long as the area keeps that function, and by a pending load,
 * which only watches it. An image found in the cache is there from the first frame and starts no
 * load; otherwise the tile is drawn until an image arrives and queues a redraw.
 */
#include "app/runtime/brand_app_icon_view.h"

#include <cmath>
#include <memory>

#include "platform/url.h"

namespace tirn::runtime {
namespace {

// What one icon widget keeps: its value and, once loaded, the image. Owned
// by the drawing area (freed with it); a late load finds it through a weak
// reference.
struct IconState {
  BrandAppIconView icon;
  platform::ImageSurface image;
  GtkWidget* area = nullptr;  // the owner; valid while the state lives
};

using IconStateRef = std::shared_ptr<IconState>;

void drawIcon(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  // The data pointer is a heap-allocated shared_ptr, hence the two dereferences.
  const IconState& state = **static_cast<IconStateRef*>(data);
  const double s = state.icon.size;
  cairo_translate(cr, (width - s) / 2, (height - s) / 2);
  // The direction is read at each draw, so the tile's gradient follows a later change of layout
  // direction.
  const bool rightToLeft = gtk_widget_get_direction(state.area) == GTK_TEXT_DIR_RTL;
  paintBrandIcon(cr, state.icon.tile(rightToLeft), state.image.get());
}

void freeIconState(gpointer data) { delete static_cast<IconStateRef*>(data); }

void drawGMark(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  const double s = *static_cast<double*>(data);
  cairo_translate(cr, (width - s) / 2, (height - s) / 2);
  paintGoogleGMark(cr, s);
}

void freeSize(gpointer data) { delete static_cast<double*>(data); }

GtkWidget* newImageArea(double size, const std::string& label) {
  GtkWidget* area = GTK_WIDGET(g_object_new(GTK_TYPE_DRAWING_AREA, "accessible-role", GTK_ACCESSIBLE_ROLE_IMG,
                                            nullptr));
  // GTK takes whole numbers, so the side is rounded up to keep a fractional icon uncut: 41.5 asks
  // for 42 and is drawn 0.25 in from the edges. A size of 0 still asks for 1.
  const int side = std::max(1, static_cast<int>(std::ceil(size)));
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), side);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), side);
  gtk_widget_set_halign(area, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  gtk_accessible_update_property(GTK_ACCESSIBLE(area), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
  return area;
}

// The icon's widget; with `remote`, it shows the icon at `iconUrl` once that
// loads through it.
GtkWidget* makeIconWidget(const BrandAppIconView& icon, RemoteIconCache* remote) {
  GtkWidget* area = newImageArea(icon.size, icon.platformName);
  auto state = std::make_shared<IconState>(IconState{icon, nullptr, area});
  if (remote) state->image = remote->cached(icon.iconUrl);
  // This heap reference is what keeps the state alive after the function returns; GTK passes it to
  // freeIconState when the draw function is replaced or the area is destroyed.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), drawIcon, new IconStateRef(state), freeIconState);
  if (remote && !state->image) {
    std::weak_ptr<IconState> weak = state;
    remote->load(icon.iconUrl, [weak](platform::ImageSurface image) {
      IconStateRef alive = weak.lock();
      if (!alive || !image) return;  // a failure keeps the drawn tile
      alive->image = std::move(image);
      gtk_widget_queue_draw(alive->area);
    });
  }
  return area;
}

}  // namespace

std::string BrandAppIconView::key(std::string_view platformId, std::string_view platformName) {
  return brandKey(platformId, platformName);
}

bool BrandAppIconView::hasRemoteIcon() const {
  return !iconUrl.empty() && platform::Url::parse(iconUrl).has_value();
}

BrandTile BrandAppIconView::tile(bool rightToLeft) const {
  return BrandTile{key(), fallbackSystemIcon, fallbackColor, size, rightToLeft};
}

GtkWidget* BrandAppIconView::makeWidget(RemoteIconCache& cache) const {
  // A null cache makes makeIconWidget skip both the lookup and the load.
  return makeIconWidget(*this, hasRemoteIcon() ? &cache : nullptr);
}

GtkWidget* BrandAppIconView::makeTileWidget() const { return makeIconWidget(*this, nullptr); }

GtkWidget* GoogleGMarkView::makeWidget() const {
  GtkWidget* area = newImageArea(size, "Google");
  // The size is copied to the heap because the area may be drawn after this value is gone.
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), drawGMark, new double(size), freeSize);
  return area;
}

}  // namespace tirn::runtime
