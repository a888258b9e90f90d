// The workspaces' web views: each platform's live view comes from the web
// view pool (made and stored there on first use, loading its first
// address), is driven by the home model's request counters through a
// WebRequestTracker, and feeds the visible page's address and load progress
// back into the model. Windows a page opens go to `showPopup` (the "Sign In
// / Verify" sheet).
//
// This is the seam to the blocking web view: it hosts the pool's plain
// WebKitWebView until that view lands, and the workspaces only ever talk
// to this class. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/home/home_model.h"
#include "app/home/web_requests.h"
#include "app/runtime/web_view_pool.h"

namespace tirn::home {

class WorkspaceWebHost {
 public:
  // Shows `popupView` in the popup sheet; `closed` is run when its page
  // closes itself.
  using ShowPopup = std::function<void(GtkWidget* popupView)>;
  using ClosePopup = std::function<void()>;

  // Borrows both; they must outlive this.
  WorkspaceWebHost(HomeModel& model, runtime::WebViewPool& pool);
  ~WorkspaceWebHost();
  WorkspaceWebHost(const WorkspaceWebHost&) = delete;
  WorkspaceWebHost& operator=(const WorkspaceWebHost&) = delete;

  ShowPopup showPopup;
  ClosePopup closePopup;

  // The model's requests as the view of `platform` gets them; the music
  // platform always asks for its desktop site.
  WebRequestInputs inputsFor(const TirnPlatform& platform) const;

  // The pooled view of `platform`, made when there is none: it loads the
  // requested address, else the platform's own, in the requested mode.
  WebKitWebView* acquire(const TirnPlatform& platform);
  // `id`'s view is now the visible page (or is no longer): acts on the
  // requests meant for it and reports its address and progress.
  void setVisible(const std::optional<TirnPlatform>& platform);
  // Asks the visible view's requests again (after a model change).
  void update();
  const std::optional<std::string>& visibleId() const { return visibleId_; }

  static void applyDesktopMode(WebKitWebView* view, bool desktop);

 private:
  struct Hosted {
    WebKitWebView* view = nullptr;  // the pool owns it
    std::optional<WebRequestTracker> tracker;
  };
  Hosted* hosted(const std::string& id);
  void report(WebKitWebView* view);
  static void onUri(WebKitWebView* view, GParamSpec*, gpointer self);
  static void onProgress(WebKitWebView* view, GParamSpec*, gpointer self);
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);

  HomeModel& model_;
  runtime::WebViewPool& pool_;
  std::map<std::string, Hosted> hosted_;
  std::optional<std::string> visibleId_;
  std::optional<TirnPlatform> visiblePlatform_;
};

}  // namespace tirn::home
