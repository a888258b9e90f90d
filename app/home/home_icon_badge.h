// The catalog entry's icon at a given size.
#pragma once

#include <gtk/gtk.h>

#include "app/runtime/tirn_platform.h"

namespace tirn::home {

GtkWidget* makeAppIconBadge(const runtime::TirnPlatform& platform, int size);

}  // namespace tirn::home
