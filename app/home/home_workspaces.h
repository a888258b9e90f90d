// The workspaces as one piece for the home frame: the app-mode workspace
// and the private browser as the main content, the persistent media layer
// over it, and the web views they host, all following the home model.
//
//   HomeWorkspaces workspaces({model, blockingViews, mediaPool});
//   // main content: the hub while model.mainContent() is kHub, else
//   frame.setLayerContent(FrameLayer::kWorkspace, workspaces.mainContent());
//   workspaces.attachMediaLayer(frame.overlay());   // before the sheets
//   workspaces.setPopupSheet(&sheets);
//
// Every view is a blocking web view (WorkspaceWebHost). A view is hosted in
// one place at a time: the media platform's only by the media layer, any
// other platform's only by its workspace. The app-mode workspace lays the
// load indicator over its page; the browser shows the load bar. Windows
// that pages open are shown in the popup sheet while `activePopup` holds
// them. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/home/app_workspace_view.h"
#include "app/home/browser_workspace_view.h"
#include "app/home/home_sheets.h"
#include "app/home/media_layer_model.h"
#include "app/home/media_layer_view.h"
#include "app/home/workspace_web_host.h"

namespace tirn::home {

struct HomeWorkspacesServices {
  HomeModel& model;
  // What every blocking web view uses (the composition root makes it).
  const runtime::AdBlockWebViewContext& blockingViews;
  MediaPool& media;
};

class HomeWorkspaces {
 public:
  explicit HomeWorkspaces(HomeWorkspacesServices services);
  ~HomeWorkspaces();
  HomeWorkspaces(const HomeWorkspaces&) = delete;
  HomeWorkspaces& operator=(const HomeWorkspaces&) = delete;

  // What the frame shows instead of the hub: the selected platform's
  // workspace (nothing while a media platform fills the screen).
  GtkWidget* mainContent() const { return content_.get(); }
  // Adds the media layer to the frame's overlay, above the main content
  // (before the server screens and the sheets are added over it).
  void attachMediaLayer(GtkOverlay* overlay);
  // Windows opened by pages are shown in `sheets`' popup sheet (null: not
  // shown); closing the sheet clears `activePopup`.
  void setPopupSheet(HomeSheets* sheets);
  platform::Published<runtime::PopupWebViewItemPtr>& activePopup() { return host_.activePopup; }

  MediaLayerModel& mediaLayer() { return layer_; }
  MediaLayerView& mediaLayerView() { return mediaView_; }
  AppWorkspaceView* appWorkspace() const { return app_.get(); }
  BrowserWorkspaceView* browserWorkspace() const { return browser_.get(); }

 private:
  void sync();
  void followPopup(const runtime::PopupWebViewItemPtr& popup);

  HomeModel& model_;
  MediaPool& media_;
  OrbPlacement placement_;
  MediaLayerModel layer_;
  WorkspaceWebHost host_;
  MediaLayerView mediaView_;
  platform::GObjectPtr<GtkWidget> content_;  // a GtkStack
  std::unique_ptr<AppWorkspaceView> app_;
  std::unique_ptr<BrowserWorkspaceView> browser_;
  HomeSheets* sheets_ = nullptr;
  runtime::PopupWebViewItemPtr shownPopup_;  // the item the sheet shows
  bool syncing_ = false;
  Subscription modelChanged_;
  Subscription layerChanged_;
  Subscription popupChanged_;
};

}  // namespace tirn::home
