/*
 * Readies the popup's web view for its next container; a GTK widget has at most one parent, so it
 * is detached first.
 */
#include "app/runtime/popup_web_view_sheet.h"

namespace tirn::runtime {

GtkWidget* PopupWebViewSheet::makeWidget() const {
  GtkWidget* widget = GTK_WIDGET(webView);
  platform::detachFromParent(widget);
  gtk_widget_set_hexpand(widget, TRUE);
  gtk_widget_set_vexpand(widget, TRUE);
  return widget;
}

}  // namespace tirn::runtime
