// The private-browser workspace: its start page (header with the way home
// and the refused-popup count, logo and title, search capsule, the
// zero-history pill, quick sites) and its web mode (toolbar, zero-history
// strip, load bar, the live web view). Texts typed here live only in the
// model's draft and address; nothing is written anywhere. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>

#include "app/home/home_model.h"
#include "app/home/web_view_slot.h"
#include "app/runtime/web_load_progress_bar.h"
#include "app/runtime/web_progress_state.h"
#include "platform/gobject_ptr.h"

namespace tirn::home {

class BrowserWorkspaceView {
 public:
  // Borrows the model and `progress` (the load bar's); they must outlive this.
  BrowserWorkspaceView(HomeModel& model, TirnPlatform platform, runtime::WebProgressState& progress);
  ~BrowserWorkspaceView();
  BrowserWorkspaceView(const BrowserWorkspaceView&) = delete;
  BrowserWorkspaceView& operator=(const BrowserWorkspaceView&) = delete;

  GtkWidget* widget() const { return root_.get(); }
  void setWebView(WebKitWebView* view) { slot_.show(view); }

 private:
  friend struct BrowserWorkspaceViewProbe;
  GtkWidget* buildStartPage();
  GtkWidget* buildWebMode();
  void refresh();
  void back();

  HomeModel& model_;
  TirnPlatform platform_;
  platform::GObjectPtr<GtkWidget> root_;  // a GtkStack
  GtkWidget* search_ = nullptr;
  GtkWidget* go_ = nullptr;
  GtkWidget* address_ = nullptr;
  GtkWidget* back_ = nullptr;
  GtkWidget* searchHome_ = nullptr;
  GtkWidget* desktop_ = nullptr;
  GtkWidget* desktopIcon_ = nullptr;
  GtkWidget* capsule_ = nullptr;
  GtkWidget* count_ = nullptr;
  std::unique_ptr<runtime::WebLoadProgressBar> progress_;
  WebViewSlot slot_;
  bool desktopShown_ = false;
  bool following_ = false;  // the fields are being set from the model
  Subscription modelChanged_;
};

}  // namespace tirn::home
