// What tests read of the home screen's models and views beyond their calls.
#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstring>
#include <vector>

#include "app/home/app_workspace_view.h"
#include "app/home/browser_workspace_view.h"
#include "app/home/home_frame.h"
#include "app/home/home_hub_view.h"
#include "app/home/home_screen.h"
#include "app/home/home_sheets.h"
#include "app/home/home_workspaces.h"
#include "app/home/media_layer_model.h"
#include "app/home/media_layer_view.h"
#include "app/home/orb_controls.h"
#include "app/home/poster_carousel_view.h"
#include "app/home/web_requests.h"
#include "app/home/workspace_geometry.h"

namespace tirn::home {

struct MediaLayerModelProbe {
  static bool isPaused(const MediaLayerModel& layer) { return layer.paused_; }
  static Offset dragOffset(const MediaLayerModel& layer) { return layer.drag_.offset(); }
};

struct WebRequestTrackerProbe {
  // The mode the view was last switched to.
  static bool appliedDesktopMode(const WebRequestTracker& tracker) { return tracker.desktopMode_; }
};

struct OrbPlacementProbe {
  // The drag in progress, from where the touch began.
  static Offset dragTranslation(const OrbPlacement& orb) { return orb.translation_; }
};

// The parts of the home screen's window, as tests reach into them.
struct HomeScreenProbe {
  static HomeModel& model(HomeScreen& screen) { return *screen.model_; }
  static HomeFrame* frame(const HomeScreen& screen) { return screen.frame_; }
  // The window's workspaces and sheets; null once the window is gone.
  static HomeWorkspaces* workspaces(const HomeScreen& screen) { return screen.workspaces_.get(); }
  static HomeSheets* sheets(const HomeScreen& screen) { return screen.sheets_.get(); }
};

struct HomeFrameProbe {
  static HomeHubView* hub(const HomeFrame& frame) { return frame.hub_; }
  // The slot of `layer`.
  static GtkWidget* layer(const HomeFrame& frame, FrameLayer layer) { return frame.slots_[static_cast<int>(layer)]; }
};

struct HomeHubViewProbe {
  // The carousel on the Home page, or null while another page shows.
  static PosterCarouselView* carousel(const HomeHubView& hub) { return hub.carousel_; }
};

struct PosterCarouselViewProbe {
  static PosterCarouselModel& model(PosterCarouselView& view) { return view.model_; }
  static AdwCarousel* carousel(const PosterCarouselView& view) { return view.carousel_; }
};

struct HomeSheetsProbe {
  static screens::SheetHost& host(HomeSheets& sheets) { return sheets.host_; }
  static screens::SheetArbiter& arbiter(HomeSheets& sheets) { return sheets.arbiter_; }
  static screens::ServerScreenLayer& serverScreens(HomeSheets& sheets) { return sheets.server_; }
  static screens::ProfileGuideAlert& profileGuide(HomeSheets& sheets) { return sheets.guide_; }
  // The view of the sheet on screen, null when another (or none) is up.
  static screens::AddPlatformSheet* addSheet(const HomeSheets& sheets) { return sheets.add_.lock().get(); }
  static screens::TavixGoogleAccountSheet* accountSheet(const HomeSheets& sheets) {
    return sheets.account_.lock().get();
  }
  static screens::TavixPrivacyNoticeSheet* privacySheet(const HomeSheets& sheets) {
    return sheets.privacy_.lock().get();
  }
  static screens::InstallToHomeSheet* installSheet(const HomeSheets& sheets) { return sheets.install_.lock().get(); }
};

struct HomeWorkspacesProbe {
  static MediaLayerModel& mediaLayer(HomeWorkspaces& workspaces) { return workspaces.layer_; }
  static MediaLayerView& mediaLayerView(HomeWorkspaces& workspaces) { return workspaces.mediaView_; }
  static AppWorkspaceView* appWorkspace(const HomeWorkspaces& workspaces) { return workspaces.app_.get(); }
};

struct AppWorkspaceViewProbe {
  static WebKitWebView* webView(const AppWorkspaceView& app) { return app.slot_.view(); }
  static OrbControls& controls(AppWorkspaceView& app) { return app.controls_; }
};

struct BrowserWorkspaceViewProbe {
  static WebKitWebView* webView(const BrowserWorkspaceView& browser) { return browser.slot_.view(); }
  static GtkEditable* searchField(const BrowserWorkspaceView& browser) { return GTK_EDITABLE(browser.search_); }
  static GtkEditable* addressField(const BrowserWorkspaceView& browser) { return GTK_EDITABLE(browser.address_); }
  static GtkWidget* backButton(const BrowserWorkspaceView& browser) { return browser.back_; }
  static GtkWidget* desktopButton(const BrowserWorkspaceView& browser) { return browser.desktop_; }
  static GtkWidget* capsule(const BrowserWorkspaceView& browser) { return browser.capsule_; }
  // The stack shows its start page (named "start"), not the web view.
  static bool showingStartPage(const BrowserWorkspaceView& browser) {
    const char* shown = gtk_stack_get_visible_child_name(GTK_STACK(browser.root_.get()));
    return shown && std::strcmp(shown, "start") == 0;
  }
};

struct MediaLayerViewProbe {
  static GtkWidget* player(const MediaLayerView& layer) { return layer.player_.get(); }
  static WebKitWebView* view(const MediaLayerView& layer) { return layer.viewport_.view(); }
  static OrbControls* controls(const MediaLayerView& layer) { return layer.controls_.get(); }
  // The mini player's drag on the overlay (its signals take overlay coordinates).
  static GtkGesture* miniDrag(const MediaLayerView& layer) { return layer.hook_.drag(); }
  static const std::vector<GtkWidget*>& buttons(const MediaLayerView& layer) { return layer.buttonWidgets_; }
};

struct OrbControlsProbe {
  // The drag on the overlay that moves the orb (its signals take offsets in
  // the overlay's coordinates).
  static GtkGesture* orbDrag(const OrbControls& orb) { return orb.hook_.drag(); }
  // The rows' buttons, top to bottom.
  static const std::vector<GtkWidget*>& rowButtons(const OrbControls& orb) { return orb.rowButtons_; }
};

}  // namespace tirn::home
