// PopupWebViewSheet: what the popup sheet shows, the popup's own web view,
// unchanged, filling its space. The sheet around it (title, "Close") is
// the screen's.
#pragma once

#include <gtk/gtk.h>

#include "platform/web_view.h"

namespace tirn::runtime {

struct PopupWebViewSheet {
  platform::WebView* webView = nullptr;  // held by the popup's item

  // The web view itself, taken out of any earlier container and set to fill.
  GtkWidget* makeWidget() const;
};

}  // namespace tirn::runtime
