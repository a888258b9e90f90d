/*
 * Keeps one GTK window in step with the published popup. Each value observed closes the window on
 * show and, when it holds an item, builds a new one around that item's web view. The button and
 * the window's close request only set the published value to null; the window itself goes when
 * that change comes back through follow().
 */
#include "app/runtime/popup_window.h"

#include <adwaita.h>

#include "app/runtime/popup_web_view_sheet.h"

namespace tirn::runtime {

PopupWindow::PopupWindow(GtkWindow* parent, platform::Published<PopupWebViewItemPtr>& activePopup)
    : parent_(parent), activePopup_(activePopup) {
  g_object_add_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
  subscription_ = activePopup_.observe([this](const PopupWebViewItemPtr& item) { follow(item); });
}

PopupWindow::~PopupWindow() {
  subscription_.cancel();
  close();
  // If the parent died first, the weak pointer has already nulled parent_ and there is nothing to
  // remove.
  if (parent_) g_object_remove_weak_pointer(G_OBJECT(parent_), reinterpret_cast<gpointer*>(&parent_));
}

void PopupWindow::close() {
  if (!window_) return;
  // The pointer is cleared and the window's handlers are cut before the destroy, so a nested
  // close() returns at once.
  GtkWindow* window = std::exchange(window_, nullptr);
  g_signal_handlers_disconnect_by_data(window, this);
  gtk_window_destroy(window);
}

void PopupWindow::follow(const PopupWebViewItemPtr& item) {
  close();
  if (!item) return;
  window_ = GTK_WINDOW(adw_window_new());
  gtk_window_set_title(window_, "Sign In / Verify");
  gtk_window_set_default_size(window_, 480, 720);
  if (parent_) {
    gtk_window_set_transient_for(window_, parent_);
    gtk_window_set_destroy_with_parent(window_, TRUE);
  }
  GtkWidget* header = adw_header_bar_new();
  adw_header_bar_set_show_end_title_buttons(ADW_HEADER_BAR(header), FALSE);
  GtkWidget* closeButton = gtk_button_new_with_label("Close");
  adw_header_bar_pack_start(ADW_HEADER_BAR(header), closeButton);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), header);
  gtk_box_append(GTK_BOX(box), PopupWebViewSheet{item->webView.get()}.makeWidget());
  adw_window_set_content(ADW_WINDOW(window_), box);
  // Either way out clears the popup, which closes this window.
  g_signal_connect_swapped(closeButton, "clicked", G_CALLBACK(+[](PopupWindow* self) {
                             self->activePopup_.set(nullptr);
                           }),
                           this);
  g_signal_connect_swapped(window_, "close-request", G_CALLBACK(+[](PopupWindow* self) -> gboolean {
                             self->activePopup_.set(nullptr);
                             // TRUE stops GTK's default handler from destroying the window;
                             // close() does that.
                             return TRUE;
                           }),
                           this);
  gtk_window_present(window_);
}

}  // namespace tirn::runtime
