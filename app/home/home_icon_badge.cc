/*
 * Turns a catalog entry into a centred icon widget by filling in a brand icon description and
 * letting it make the widget.
 */
#include "app/home/home_icon_badge.h"

#include "app/runtime/brand_app_icon_view.h"

namespace tirn::home {

GtkWidget* makeAppIconBadge(const runtime::TirnPlatform& platform, int size, runtime::RemoteIconCache& icons) {
  runtime::Rgb rgb = runtime::rgbOf(platform.accentColor());
  // The accent colour is passed fully opaque, and an entry without an icon address passes an empty
  // string.
  runtime::BrandAppIconView icon{platform.id,
                                 platform.name,
                                 platform.systemIcon,
                                 {rgb.red, rgb.green, rgb.blue, 1.0},
                                 static_cast<double>(size),
                                 platform.iconUrl.value_or("")};
  GtkWidget* widget = icon.makeWidget(icons);
  // Centring keeps the icon from being stretched to fill its parent.
  gtk_widget_set_halign(widget, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
  // The entry's name is said by the button the icon sits in.
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  return widget;
}

}  // namespace tirn::home
