// AdBlockWebViewCoordinator: what a blocking web view does when the web
// engine asks or tells it something. One per placed AdBlockWebView; a
// pooled view is re-bound to each new one.
//
//  - navigation policy (navigation_policy.h): non-web schemes and app-store
//    pages refused, outbound-link redirectors skipped for the whole view;
//  - new windows: a popup whose host the filter engine blocks is refused and
//    counted; any other is a related view of the opener, handed to the
//    screen through `activePopup` once it is ready to show, and cleared when
//    the page closes it. With the rule list attached the engine's content
//    blocker stops a window.open to a listed address inside the page, before
//    any "create", and says nothing; the page bootstrap reports that
//    window.open came back empty (page_bridge.h), and such a report counts
//    once if the filter engine blocks its host and this coordinator did not
//    refuse (and count) that window itself;
//  - progress and current address of the main view (never of a popup);
//  - after a finished page (not a failed one): the account refresh and the
//    page's element-hiding style, computed off the main thread, cached per
//    host, and applied only if the view still shows that host;
//  - a crashed page process reloads, at most once in two seconds;
//  - JavaScript alert, confirm and prompt panels as dialogs naming the page's
//    host; camera and microphone requests asked of the user the same way.
//
// Main thread only; the style query runs on a worker through the bridge.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/navigation_policy.h"
#include "platform/gobject_ptr.h"
#include "platform/web_view.h"

namespace tirn::runtime {

class AdBlockWebViewCoordinator {
 public:
  AdBlockWebViewCoordinator(AdBlockWebView parent, AdBlockWebViewContext context);
  ~AdBlockWebViewCoordinator();
  AdBlockWebViewCoordinator(const AdBlockWebViewCoordinator&) = delete;
  AdBlockWebViewCoordinator& operator=(const AdBlockWebViewCoordinator&) = delete;

  const AdBlockWebView& parent() const { return parent_; }
  void setParent(AdBlockWebView parent) { parent_ = std::move(parent); }
  const AdBlockWebViewContext& context() const { return context_; }

  // Makes this coordinator the view's delegate (dropping the previous main
  // view's signals) and observes its progress.
  void bind(platform::WebView* view);

  // The values last acted on (edge triggering).
  std::optional<bool> lastDesktopMode;
  int lastReloadNonce = 0;
  int lastGoBackNonce = 0;
  int lastUrlRequestNonce = 0;

  // Sets the progress, or the current address, of the main view.
  void publishProgress(double progress);
  // The same on the next turn of the main loop (unless the coordinator is
  // gone by then), for the screen's own build or update of the view: a
  // binding written inside that pass would run the screen's update inside
  // itself.
  void publishProgressLater(double progress);
  void publishAddressLater(std::string address);

  // The element-hiding step for `pageUrl` shown in `view` (public for the
  // benchmark): from the cache, or queried on a worker and applied if the
  // view still shows the same host.
  void applyCosmeticStyle(platform::WebView* view, const std::string& pageUrl);

 private:
  struct Popup {
    PopupWebViewItemPtr item;
    std::vector<platform::SignalConnection> signals;
  };

  void connectDelegate(platform::WebView* view, std::vector<platform::SignalConnection>& into);
  bool isMainView(platform::WebView* view) const { return view == view_; }

  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void onReadyToShow(WebKitWebView* view, gpointer self);
  static void onClose(WebKitWebView* view, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error,
                               gpointer self);
  static void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static void onEstimatedProgress(GObject* view, GParamSpec*, gpointer self);

  void finished(platform::WebView* view);
  void refreshAccounts(platform::WebView* view);
  void countRefusedPopup();
  void onRefusedPopupReport(const std::string& url);

  AdBlockWebView parent_;
  AdBlockWebViewContext context_;
  platform::WebView* view_ = nullptr;  // the main view; borrowed from the pool
  std::vector<platform::SignalConnection> viewSignals_;
  std::vector<Popup> popups_;
  // Hosts (lower case) of window.open calls refused and counted in "create"
  // whose page report has not come yet: that report is the same refusal.
  std::deque<std::string> countedRefusals_;
  CrashReloadThrottle crashThrottle_;
  // Answers arriving after the coordinator is gone find this expired.
  std::shared_ptr<AdBlockWebViewCoordinator*> self_ = std::make_shared<AdBlockWebViewCoordinator*>(this);
};

}  // namespace tirn::runtime
