// The workspaces' web views: each platform's blocking web view
// (runtime::AdBlockWebView: the rule list, the bootstrap script, the page
// bridge, per-page hiding, the navigation and window policy), taken from the
// web view pool or made and pooled there on first use. One coordinator per
// platform, so a view is driven from one place only.
//
// The home model's request counters are shared by every workspace, so each
// view's requests pass through a WebRequestTracker: a view acts only on
// what changes while it is the visible page, and its own counters (the ones
// its AdBlockWebView carries) go up by one per action. The visible view
// writes its address and load progress into the model; every view counts
// its refused popups into the model and puts the windows its page opens
// into `activePopup` (the "Sign In / Verify" sheet shows them).
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/home/home_model.h"
#include "app/home/web_requests.h"
#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/popup_web_view_item.h"
#include "platform/published.h"

namespace tirn::home {

class WorkspaceWebHost {
 public:
  // Borrows the model and what `context` names; they must outlive this.
  WorkspaceWebHost(HomeModel& model, runtime::AdBlockWebViewContext context);
  ~WorkspaceWebHost();
  WorkspaceWebHost(const WorkspaceWebHost&) = delete;
  WorkspaceWebHost& operator=(const WorkspaceWebHost&) = delete;

  // The window a page opened, while it is shown (none: no popup); setting
  // it to none closes the sheet that shows it.
  platform::Published<runtime::PopupWebViewItemPtr> activePopup;

  // The model's requests as the view of `platform` gets them; the music
  // platform always asks for its desktop site.
  WebRequestInputs inputsFor(const TirnPlatform& platform) const;

  // The pooled view of `platform`, bound to its coordinator; made when there
  // is none: it loads the requested address, else the platform's own, in
  // the requested mode.
  WebKitWebView* acquire(const TirnPlatform& platform);
  // `platform`'s view is now the visible page (none: no page is): it acts on
  // the requests meant for it and reports its address and progress.
  void setVisible(const std::optional<TirnPlatform>& platform);
  // Asks the visible view's requests again (after a model change).
  void update();

 private:
  struct Hosted;
  Hosted* hosted(const std::string& id);
  runtime::AdBlockWebView valueOf(const Hosted& entry, bool visible);

  HomeModel& model_;
  runtime::AdBlockWebViewContext context_;
  std::map<std::string, std::unique_ptr<Hosted>> hosted_;
  std::optional<std::string> visibleId_;
  std::optional<TirnPlatform> visiblePlatform_;
  // The views write into these; they are handed on to the model.
  platform::Published<std::string> currentURL_;
  platform::Published<int> blockedCount_{0};
  int blockedSeen_ = 0;
  platform::Subscription currentURLChanged_;
  platform::Subscription blockedChanged_;
};

}  // namespace tirn::home
