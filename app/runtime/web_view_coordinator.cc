#include "app/runtime/web_view_coordinator.h"

#include <algorithm>

#include "app/runtime/account_session_manager.h"
#include "app/runtime/ad_block_rule_cache.h"
#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/page_bridge.h"
#include "app/runtime/page_panels.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_pool.h"
#include "platform/alert_dialog.h"
#include "platform/main_queue.h"
#include "platform/popup_web_view.h"
#include "platform/worker_thread.h"

namespace tirn::runtime {
namespace {

constexpr char kLoadFailedKey[] = "tirn-load-failed";
// Refusals kept for their page report; one whose report never comes (a page
// without the bootstrap) must not swallow later reports for long.
constexpr size_t kMaxCountedRefusals = 16;

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

std::string currentUri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

// A navigation that was cancelled (stopped, replaced, or refused by the
// policy) rather than failed.
bool isCancellation(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

void setLoadFailed(WebKitWebView* view, bool failed) {
  g_object_set_data(G_OBJECT(view), kLoadFailedKey, GINT_TO_POINTER(failed ? 1 : 0));
}

bool loadFailed(WebKitWebView* view) { return g_object_get_data(G_OBJECT(view), kLoadFailedKey) != nullptr; }

// A reference that deferred work (std::function, so copyable) can hold.
using HeldView = std::shared_ptr<platform::WebViewPtr>;
HeldView hold(WebKitWebView* view) {
  return std::make_shared<platform::WebViewPtr>(platform::WebViewPtr::retain(view));
}

}  // namespace

AdBlockWebViewCoordinator::AdBlockWebViewCoordinator(AdBlockWebView parent, AdBlockWebViewContext context)
    : parent_(std::move(parent)), context_(std::move(context)) {}

AdBlockWebViewCoordinator::~AdBlockWebViewCoordinator() { *self_ = nullptr; }

void AdBlockWebViewCoordinator::bind(platform::WebView* view) {
  viewSignals_.clear();
  view_ = view;
  connectDelegate(view, viewSignals_);
  viewSignals_.emplace_back(view, g_signal_connect(view, "notify::estimated-load-progress",
                                                   G_CALLBACK(onEstimatedProgress), this));
  // The view's popups share its scripts, so their reports arrive here too.
  std::weak_ptr<AdBlockWebViewCoordinator*> weak = self_;
  setRefusedPopupReceiver(webkit_web_view_get_user_content_manager(view), [weak](const std::string& url) {
    auto alive = weak.lock();
    if (alive && *alive) (*alive)->onRefusedPopupReport(url);
  });
}

void AdBlockWebViewCoordinator::countRefusedPopup() {
  const Binding<int>& blocked = parent_.blockedCount;
  blocked.set(blocked.get() + 1);
}

void AdBlockWebViewCoordinator::onRefusedPopupReport(const std::string& url) {
  // What the page says is only an address: the engine judges its host, so a
  // page cannot raise the count with a host the filter allows (a window
  // opened with "noopener" comes back empty too).
  std::optional<platform::Url> parsed = platform::Url::parseLenient(url);
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return;
  if (!parsed->host() || parsed->host()->empty()) return;
  const std::string host = lowercase(*parsed->host());
  if (auto counted = std::find(countedRefusals_.begin(), countedRefusals_.end(), host);
      counted != countedRefusals_.end()) {
    countedRefusals_.erase(counted);
    return;
  }
  if (!context_.bridge || !context_.bridge->shouldBlockDnsDomain(host)) return;
  countRefusedPopup();
}

void AdBlockWebViewCoordinator::connectDelegate(platform::WebView* view,
                                                std::vector<platform::SignalConnection>& into) {
  into.emplace_back(view, g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this));
  into.emplace_back(view, g_signal_connect(view, "create", G_CALLBACK(onCreate), this));
  into.emplace_back(view, g_signal_connect(view, "close", G_CALLBACK(onClose), this));
  into.emplace_back(view, g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this));
  into.emplace_back(view, g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this));
  into.emplace_back(view, g_signal_connect(view, "web-process-terminated", G_CALLBACK(onProcessTerminated), this));
  into.emplace_back(view, g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this));
  into.emplace_back(view, g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), this));
}

void AdBlockWebViewCoordinator::publishProgress(double progress) {
  if (parent_.progressState) parent_.progressState->progress.set(progress);
}

void AdBlockWebViewCoordinator::publishProgressLater(double progress) {
  std::weak_ptr<AdBlockWebViewCoordinator*> weak = self_;
  platform::postToMain([weak, progress] {
    auto self = weak.lock();
    if (self && *self && (*self)->parent_.progressState) (*self)->parent_.progressState->progress.set(progress);
  });
}

void AdBlockWebViewCoordinator::publishAddressLater(std::string address) {
  std::weak_ptr<AdBlockWebViewCoordinator*> weak = self_;
  platform::postToMain([weak, address = std::move(address)] {
    auto self = weak.lock();
    if (self && *self) (*self)->parent_.currentURLString.set(address);
  });
}

void AdBlockWebViewCoordinator::onEstimatedProgress(GObject* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  self->publishProgress(webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view)));
}

gboolean AdBlockWebViewCoordinator::onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                                   WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The engine does not say which frame a navigation is for, but it does
    // for the response: only the view's own page skips a redirector, so a
    // frame's redirector stays in its frame.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    NavigationDecision verdict = decideNavigation(uri ? uri : "", NavigationFrame::kMainFrame);
    if (verdict.kind != NavigationDecision::Kind::kLoadInstead) return FALSE;
    webkit_policy_decision_ignore(decision);
    webkit_web_view_load_uri(view, verdict.url.c_str());
    return TRUE;
  }
  (void)self;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!uri) return FALSE;
  // Frames are unknown here: refusals hold for every frame, the redirector
  // skip waits for the response above.
  if (decideNavigation(uri, NavigationFrame::kSubframe).kind == NavigationDecision::Kind::kCancel) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

GtkWidget* AdBlockWebViewCoordinator::onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri && self->context_.bridge) {
    std::optional<platform::Url> url = platform::Url::parseLenient(uri);
    // The one engine call on the main thread: the engine answers before the
    // window exists or not.
    if (url && url->host() && !url->host()->empty() && self->context_.bridge->shouldBlockDnsDomain(*url->host())) {
      self->countRefusedPopup();
      // A window.open (not a link or a form) comes back empty in the page,
      // whose bootstrap reports that: the report is this same refusal.
      if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER) {
        self->countedRefusals_.push_back(lowercase(*url->host()));
        if (self->countedRefusals_.size() > kMaxCountedRefusals) self->countedRefusals_.pop_front();
      }
      return nullptr;
    }
  }
  platform::WebViewPtr popup = platform::createPopupWebView(view);
  Popup entry;
  entry.item = PopupWebViewItem::make(std::move(popup));
  platform::WebView* popupView = entry.item->webView.get();
  self->connectDelegate(popupView, entry.signals);
  entry.signals.emplace_back(popupView, g_signal_connect(popupView, "ready-to-show", G_CALLBACK(onReadyToShow), self));
  self->popups_.push_back(std::move(entry));
  return GTK_WIDGET(popupView);
}

void AdBlockWebViewCoordinator::onReadyToShow(WebKitWebView* view, gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  auto found = std::find_if(self->popups_.begin(), self->popups_.end(),
                            [view](const Popup& popup) { return popup.item->webView.get() == view; });
  if (found == self->popups_.end()) return;
  PopupWebViewItemPtr item = found->item;
  std::weak_ptr<AdBlockWebViewCoordinator*> weak = self->self_;
  // The screen puts the popup's view into a sheet: not inside the engine's
  // own signal for that view.
  platform::postToMain([weak, item] {
    auto alive = weak.lock();
    if (alive && *alive) (*alive)->parent_.activePopup.set(item);
  });
}

void AdBlockWebViewCoordinator::onClose(WebKitWebView* view, gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  std::weak_ptr<AdBlockWebViewCoordinator*> weak = self->self_;
  HeldView closing = hold(view);
  // Clearing the popup lets the screen drop the view that is emitting this
  // signal: that waits for the next turn.
  platform::postToMain([weak, closing] {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    AdBlockWebViewCoordinator& coordinator = **alive;
    const PopupWebViewItemPtr& shown = coordinator.parent_.activePopup.get();
    if (shown && shown->webView.get() == closing->get()) coordinator.parent_.activePopup.set(nullptr);
    // The popup's own signals go with it; the item keeps the view only as
    // long as the screen still holds it.
    std::erase_if(coordinator.popups_,
                  [&](const Popup& popup) { return popup.item->webView.get() == closing->get(); });
    coordinator.refreshAccounts(nullptr);
  });
}

void AdBlockWebViewCoordinator::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      setLoadFailed(view, false);
      if (self->isMainView(view)) {
        self->publishProgress(std::max(webkit_web_view_get_estimated_load_progress(view), 0.15));
      }
      break;
    case WEBKIT_LOAD_COMMITTED:
      if (self->isMainView(view)) {
        // The page whose window.open calls were refused is gone, and with
        // it any report still owed.
        self->countedRefusals_.clear();
        if (std::string uri = currentUri(view); !uri.empty()) self->parent_.currentURLString.set(uri);
      }
      break;
    case WEBKIT_LOAD_FINISHED:
      // The engine reports "finished" after a failed load too; that one has
      // been settled by the failure already.
      if (!loadFailed(view)) self->finished(view);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean AdBlockWebViewCoordinator::onLoadFailed(WebKitWebView* view, WebKitLoadEvent, const char*, GError* error,
                                                 gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  if (isCancellation(error)) {
    // A replaced or stopped load: the load that follows settles progress,
    // and the finish that the engine still reports must not count as a page.
    setLoadFailed(view, true);
    return FALSE;
  }
  setLoadFailed(view, true);
  if (self->isMainView(view)) {
    std::weak_ptr<AdBlockWebViewCoordinator*> weak = self->self_;
    HeldView failed = hold(view);
    // Inside "load-failed" the view still says it is loading; on the next
    // turn that tells whether a newer load has begun.
    platform::postToMain([weak, failed] {
      auto alive = weak.lock();
      if (!alive || !*alive || webkit_web_view_is_loading(failed->get())) return;
      if ((*alive)->parent_.progressState) (*alive)->parent_.progressState->progress.set(1.0);
    });
  }
  // No error page: a failed load shows nothing, only the progress settles
  // (an error page would be one more "finished" page of the same address).
  return TRUE;
}

void AdBlockWebViewCoordinator::finished(platform::WebView* view) {
  if (isMainView(view)) publishProgress(1.0);
  std::string pageUrl = currentUri(view);
  if (pageUrl.empty()) return;
  if (isMainView(view)) parent_.currentURLString.set(pageUrl);
  refreshAccounts(view);
  if (skipsCosmeticStyle(pageUrl)) return;
  applyCosmeticStyle(view, pageUrl);
}

void AdBlockWebViewCoordinator::refreshAccounts(platform::WebView* view) {
  if (!context_.accounts) return;
  context_.accounts->refreshSessionState(view);
}

void AdBlockWebViewCoordinator::applyCosmeticStyle(platform::WebView* view, const std::string& pageUrl) {
  CosmeticStyleCache* cache = context_.styleCache;
  TirnCoreBridge* bridge = context_.bridge;
  if (!cache || !bridge) return;
  if (std::optional<std::string> cached = cache->cachedCosmeticJS(pageUrl)) {
    if (!cached->empty()) platform::runPageScript(view, *cached);
    return;
  }
  std::optional<std::string> host = CosmeticStyleCache::hostKey(pageUrl);
  HeldView held = hold(view);
  platform::runOnWorker<std::optional<std::string>>(
      [bridge, pageUrl]() -> std::optional<std::string> {
        std::optional<CosmeticResourcesPayload> payload = bridge->cosmeticResources(pageUrl);
        if (!payload) return std::nullopt;
        return cosmeticStyleScript(payload->hide_selectors);
      },
      [cache, held, pageUrl, host](std::optional<std::string> script) {
        // A failed query is not "nothing to hide": the next page asks again.
        if (!script) return;
        cache->storeCosmeticJS(*script, pageUrl);
        if (script->empty()) return;
        // The view may have moved on meanwhile: another host's page must not
        // get this host's rules.
        if (CosmeticStyleCache::hostKey(currentUri(held->get())) != host) return;
        platform::runPageScript(held->get(), *script);
      });
}

void AdBlockWebViewCoordinator::onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                                    gpointer data) {
  auto* self = static_cast<AdBlockWebViewCoordinator*>(data);
  if (self->crashThrottle_.shouldReload(self->context_.now())) webkit_web_view_reload(view);
}

gboolean AdBlockWebViewCoordinator::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  ScriptPanelKind kind;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      kind = ScriptPanelKind::kAlert;
      break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      kind = ScriptPanelKind::kConfirm;
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      kind = ScriptPanelKind::kPrompt;
      break;
    default:
      return FALSE;  // leaving a page: the engine's own question
  }
  const char* message = webkit_script_dialog_get_message(dialog);
  const char* defaultText =
      kind == ScriptPanelKind::kPrompt ? webkit_script_dialog_prompt_get_default_text(dialog) : nullptr;
  platform::AlertSpec spec =
      scriptPanelSpec(kind, currentUri(view), message ? message : "", defaultText ? defaultText : "");
  if (!gtk_widget_get_root(GTK_WIDGET(view))) {
    // No window to ask in: answered at once as dismissed (confirm false,
    // prompt none); the engine closes a dialog handled in the signal.
    if (kind == ScriptPanelKind::kConfirm) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
    return TRUE;
  }
  webkit_script_dialog_ref(dialog);
  platform::presentAlert(GTK_WIDGET(view), spec, [dialog, kind](const platform::AlertAnswer& answer) {
    bool ok = answer.buttonId == kPanelOk;
    if (kind == ScriptPanelKind::kConfirm) webkit_script_dialog_confirm_set_confirmed(dialog, ok);
    if (kind == ScriptPanelKind::kPrompt && ok && answer.text) {
      webkit_script_dialog_prompt_set_text(dialog, answer.text->c_str());
    }
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

gboolean AdBlockWebViewCoordinator::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                                        gpointer) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // the engine's default: refused
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  MediaDevices devices{.camera = webkit_user_media_permission_is_for_video_device(media) != FALSE,
                       .microphone = webkit_user_media_permission_is_for_audio_device(media) != FALSE};
  if (!devices.camera && !devices.microphone) return FALSE;
  platform::AlertSpec spec = mediaPermissionSpec(currentUri(view), devices);
  if (!gtk_widget_get_root(GTK_WIDGET(view))) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  g_object_ref(request);
  platform::presentAlert(GTK_WIDGET(view), spec, [request](const platform::AlertAnswer& answer) {
    if (answer.buttonId == kPermissionAllow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    g_object_unref(request);
  });
  return TRUE;
}

}  // namespace tirn::runtime
