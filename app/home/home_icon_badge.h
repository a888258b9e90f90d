// The catalog entry's icon at a given size; its remote icon, if any, comes
// through `icons`, which must outlive the widget.
#pragma once

#include <gtk/gtk.h>

#include "app/runtime/remote_icon_cache.h"
#include "app/runtime/tirn_platform.h"

namespace tirn::home {

GtkWidget* makeAppIconBadge(const runtime::TirnPlatform& platform, int size, runtime::RemoteIconCache& icons);

}  // namespace tirn::home
