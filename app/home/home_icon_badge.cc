#include "app/home/home_icon_badge.h"

#include "app/screens/drawn_views.h"

namespace tirn::home {

GtkWidget* makeAppIconBadge(const runtime::TirnPlatform& platform, int size) {
  runtime::Rgb rgb = runtime::rgbOf(platform.accentColor());
  return screens::makeInitialTile(platform.name, {rgb.red, rgb.green, rgb.blue, 1.0}, size);
}

}  // namespace tirn::home
