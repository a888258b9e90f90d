// The place a workspace shows a live web view in: a box that holds one view
// at a time, filling it. A view is in one place only, so showing it here
// takes it from wherever it was; the slot holds a reference while the view
// is shown (the pool holds its own). Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "platform/gobject_ptr.h"
#include "platform/web_view.h"

namespace tirn::home {

class WebViewSlot {
 public:
  // An expanding vertical box; its owner places widget() and may give it a
  // layout manager of its own.
  WebViewSlot();
  // Takes the shown view out of the box.
  ~WebViewSlot();
  WebViewSlot(const WebViewSlot&) = delete;
  WebViewSlot& operator=(const WebViewSlot&) = delete;

  GtkWidget* widget() const { return box_.get(); }
  // Shows `view` (null: none), taking touches; the one shown before leaves.
  void show(WebKitWebView* view);
  WebKitWebView* view() const { return view_.get(); }

 private:
  void removeShown();

  platform::GObjectPtr<GtkWidget> box_;
  platform::WebViewPtr view_;
};

}  // namespace tirn::home
