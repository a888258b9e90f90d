// The hub's catalog pieces: the Popular Apps row, the More Web Services
// strip tile and its Add Site tile, the Apps grid tile and its Add Any App
// tile. Each forwards its taps to the model; entry icons load through
// `icons`, which must outlive the widgets.
#pragma once

#include <gtk/gtk.h>

#include "app/home/home_model.h"
#include "app/runtime/remote_icon_cache.h"

namespace tirn::home {

GtkWidget* makePopularRow(HomeModel& model, const TirnPlatform& platform, runtime::RemoteIconCache& icons);
GtkWidget* makeStripTile(HomeModel& model, const TirnPlatform& platform, runtime::RemoteIconCache& icons);
GtkWidget* makeAddSiteTile(HomeModel& model);
GtkWidget* makeGridTile(HomeModel& model, const TirnPlatform& platform, runtime::RemoteIconCache& icons);
GtkWidget* makeAddAnyAppTile(HomeModel& model);

}  // namespace tirn::home
