/*
 * Moves a web view into the box and out again, checking its actual parent each time because
 * another place may have taken it meanwhile.
 */
#include "app/home/web_view_slot.h"

namespace tirn::home {

WebViewSlot::WebViewSlot() : box_(platform::GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0))) {
  gtk_widget_set_hexpand(box_.get(), TRUE);
  gtk_widget_set_vexpand(box_.get(), TRUE);
}

WebViewSlot::~WebViewSlot() { removeShown(); }

void WebViewSlot::removeShown() {
  // Without the parent check, this would pull the view out of its new place.
  if (view_ && gtk_widget_get_parent(GTK_WIDGET(view_.get())) == box_.get())
    gtk_widget_unparent(GTK_WIDGET(view_.get()));
}

void WebViewSlot::show(WebKitWebView* view) {
  if (view == view_.get() && view && gtk_widget_get_parent(GTK_WIDGET(view)) == box_.get()) return;
  removeShown();
  // The slot takes its reference before detaching, which drops the old parent's.
  view_ = view ? platform::WebViewPtr::retain(view) : platform::WebViewPtr();
  if (!view) return;
  platform::detachFromParent(GTK_WIDGET(view));
  gtk_widget_set_can_target(GTK_WIDGET(view), TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(view), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
  gtk_box_append(GTK_BOX(box_.get()), GTK_WIDGET(view));
}

}  // namespace tirn::home
