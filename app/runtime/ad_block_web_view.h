// AdBlockWebView: how a screen shows one platform's blocking web view. The
// screen makes a new AdBlockWebView value whenever its state changes and
// hands it to an AdBlockWebViewHost (the widget it places), which takes the
// platform's pooled view and re-binds it, or creates, configures, pools and
// loads a new one; later values apply what changed (edge-triggered nonces,
// desktop mode). The view outlives the host: it stays in the pool with its
// page, media and scroll position.
//
// A new view carries the compiled rule list (or gets it as soon as the
// rule-list cache has one), the bootstrap script and the page bridge, a
// mobile or desktop user agent, media settings for inline and background
// playback, and the coordinator's navigation and window policy
// (web_view_coordinator.h). Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/runtime/binding.h"
#include "app/runtime/popup_web_view_item.h"
#include "app/runtime/web_progress_state.h"
#include "platform/url.h"
#include "platform/web_view.h"

namespace tirn::runtime {

class AccountSessionManager;
class AdBlockRuleCache;
class AdBlockWebViewCoordinator;
class CosmeticStyleCache;
class TirnCoreBridge;
class WebViewPool;

// The user agent of desktop mode.
inline constexpr char kDesktopUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.5 "
    "Safari/605.1.15";

// The shared services every blocking web view uses; the composition root
// makes them. All borrowed: they must outlive every view host and coordinator.
struct AdBlockWebViewContext {
  WebViewPool* pool = nullptr;
  AdBlockRuleCache* ruleCache = nullptr;
  CosmeticStyleCache* styleCache = nullptr;
  TirnCoreBridge* bridge = nullptr;
  AccountSessionManager* accounts = nullptr;  // none: no account refresh
  // Adds the bootstrap script and the page bridge for a platform to a new
  // view's scripts (installPageBridge in the application).
  std::function<void(WebKitUserContentManager*, const std::string& platformId)> installPageBridge;
  // The crash-reload throttle's clock; tests step it.
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
};

struct AdBlockWebView {
  using Coordinator = AdBlockWebViewCoordinator;

  AdBlockWebView(std::string platformId, platform::Url initialURL)
      : platformId(std::move(platformId)), initialURL(std::move(initialURL)) {}

  std::string platformId;                    // keys the pool, names the page bridge's sender
  platform::Url initialURL;                  // loaded when nothing else is asked for
  Binding<std::string> currentURLString;     // the absolute address shown
  int reloadNonce = 0;                       // a change asks for a reload
  int goBackNonce = 0;                       // a change asks for a back navigation
  Binding<int> blockedCount;                 // +1 per refused popup
  std::optional<platform::Url> requestedURL; // an address the screen wants shown
  int urlRequestNonce = 0;                   // a change (with requestedURL) loads it
  bool isDesktopMode = false;
  Binding<PopupWebViewItemPtr> activePopup;  // the window a page opened, while shown
  WebProgressState* progressState = nullptr; // load progress of the view

  // The pooled view of the platform re-bound to `coordinator`, or a new one.
  platform::WebView* makeUIView(AdBlockWebViewCoordinator& coordinator) const;
  // Applies what changed since the coordinator last acted.
  void updateUIView(platform::WebView* view, AdBlockWebViewCoordinator& coordinator) const;
  std::unique_ptr<AdBlockWebViewCoordinator> makeCoordinator(const AdBlockWebViewContext& context) const;

  // The user agent of mobile mode: the engine's own with the mobile
  // application name appended.
  static std::string mobileUserAgent();
};

// The widget a screen places: it holds the platform's view while it is
// shown and gives it back to the pool (only detached) when it goes away.
class AdBlockWebViewHost {
 public:
  explicit AdBlockWebViewHost(AdBlockWebViewContext context);
  ~AdBlockWebViewHost();
  AdBlockWebViewHost(const AdBlockWebViewHost&) = delete;
  AdBlockWebViewHost& operator=(const AdBlockWebViewHost&) = delete;

  // The container (it fills what it is given). Owned by the host until it
  // is placed in a parent.
  GtkWidget* widget() const { return container_; }
  // The first value makes the view; later ones update it.
  void update(const AdBlockWebView& view);
  platform::WebView* webView() const { return view_.get(); }

 private:
  AdBlockWebViewContext context_;
  GtkWidget* container_;  // a reference of ours
  std::unique_ptr<AdBlockWebViewCoordinator> coordinator_;
  platform::WebViewPtr view_;  // pooled too; ours while shown here
};

}  // namespace tirn::runtime
