// The workspaces as one piece for the home frame: the app-mode workspace
// and the private browser as the main content, the persistent media layer
// over it, and the web views they host, all following the home model.
//
//   HomeWorkspaces workspaces({model, pool, mediaPool});
//   // main content: the hub while model.mainContent() is kHub, else
//   gtk_stack_add_named(content, workspaces.mainContent(), "workspace");
//   workspaces.attachMediaLayer(frameOverlay);   // before the sheets
//   workspaces.setPopupSheet(&sheets);
//
// A view is hosted in one place at a time: the media platform's only by the
// media layer, any other platform's only by its workspace. Main thread only.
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
  runtime::WebViewPool& pool;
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
  // Adds the media layer to the frame's overlay, above the main content.
  void attachMediaLayer(GtkOverlay* overlay);
  // Windows opened by pages are shown in `sheets`' popup sheet.
  void setPopupSheet(HomeSheets* sheets);

  MediaLayerModel& mediaLayer() { return layer_; }
  MediaLayerView& mediaLayerView() { return mediaView_; }
  OrbPlacement& orbPlacement() { return placement_; }
  WorkspaceWebHost& webHost() { return host_; }
  AppWorkspaceView* appWorkspace() const { return app_.get(); }
  BrowserWorkspaceView* browserWorkspace() const { return browser_.get(); }

 private:
  void sync();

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
  bool syncing_ = false;
  Subscription modelChanged_;
  Subscription layerChanged_;
};

}  // namespace tirn::home
