// PopupWindow: the launcher's way of showing a window that a page opened: a
// window over the launcher titled "Sign In / Verify" with a "Close" button,
// holding the popup's web view while `activePopup` holds it. Closing it
// clears `activePopup`; clearing `activePopup` (the page closed itself)
// closes it. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/runtime/popup_web_view_item.h"
#include "platform/published.h"

namespace tirn::runtime {

class PopupWindow {
 public:
  // Borrows `activePopup`, which must outlive this; `parent` may go first.
  PopupWindow(GtkWindow* parent, platform::Published<PopupWebViewItemPtr>& activePopup);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  // The window shown now, if any.
  GtkWindow* window() const { return window_; }

 private:
  void follow(const PopupWebViewItemPtr& item);
  void close();

  GtkWindow* parent_;  // weak
  platform::Published<PopupWebViewItemPtr>& activePopup_;
  GtkWindow* window_ = nullptr;  // owned by GTK's window list while shown
  platform::Subscription subscription_;
};

}  // namespace tirn::runtime
