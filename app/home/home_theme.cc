/*
 * Sets up the look of the whole process on the first call that finds a default display; later
 * calls return at once, so several screens can call it before building their widgets.
 */
#include "app/home/home_theme.h"

#include <adwaita.h>
#include <gtk/gtk.h>

extern "C" {
#include "resources/tirn_home.h"
}
#include "app/runtime/system_symbols.h"

namespace tirn::home {

void installHomeTheme() {
  static bool installed = false;
  if (installed) return;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  // Set after the display check, so a call made without a display leaves the work to a later one.
  installed = true;
  adw_init();
  tirn_home_register_resource();
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_FORCE_DARK);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_resource(provider, "/org/tirn/Tirn/home/tirn_theme.css");
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The display holds its own reference to the provider.
  g_object_unref(provider);
  runtime::installSymbolIcons(display);
}

}  // namespace tirn::home
