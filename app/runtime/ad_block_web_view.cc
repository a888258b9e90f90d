/*
 * Turns a value describing a web view into a live, pooled WebKit view and keeps the two in step.
 * The host's first update makes a coordinator and takes the view from the pool or builds it; later
 * updates compare the value with what the coordinator recorded as last applied and act on the
 * differences. Reloads, loads and back steps are counters: a changed number means one action,
 * whatever its size. A new view without a compiled rule list gets it from the cache later.
 */
#include "app/runtime/ad_block_web_view.h"

#include <adwaita.h>

#include <algorithm>
#include <cctype>

#include "app/runtime/ad_block_rule_cache.h"
#include "app/runtime/web_view_coordinator.h"
#include "app/runtime/web_view_pool.h"
#include "platform/content_filter_store.h"
#include "platform/main_queue.h"
#include "platform/published.h"

namespace tirn::runtime {
namespace {

constexpr char kRuleListWaitKey[] = "tirn-rule-list-wait";

// The system's major version, as the mobile application name carries it.
std::string systemMajorVersion() {
  // Only the leading digits count: "12.5" gives "12". A missing version, or one that does not
  // start with a digit, gives "1".
  char* version = g_get_os_info(G_OS_INFO_KEY_VERSION_ID);
  std::string major;
  for (const char* c = version; c && *c && std::isdigit(static_cast<unsigned char>(*c)); ++c) major += *c;
  g_free(version);
  return major.empty() ? "1" : major;
}

void applyUserAgent(platform::WebView* view, bool desktop) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  std::string agent = desktop ? std::string(kDesktopUserAgent) : AdBlockWebView::mobileUserAgent();
  // Set only when it differs, so an update that changes nothing leaves the settings untouched.
  if (agent != webkit_settings_get_user_agent(settings)) webkit_settings_set_user_agent(settings, agent.c_str());
}

void load(platform::WebView* view, const platform::Url& url) {
  webkit_web_view_load_uri(view, url.absoluteString().c_str());
}

std::string currentUri(platform::WebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

// The view gets the rule list as soon as the cache has one; the wait ends
// with the view.
void attachRuleListWhenReady(platform::WebView* view, AdBlockRuleCache& cache) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  // GLib keeps track of a weak reference by its address, so it sits on the heap and is never
  // moved. The shared pointer lets the callback be copied and clears the reference before freeing
  // it.
  GWeakRef* weakManager = g_new0(GWeakRef, 1);
  g_weak_ref_init(weakManager, manager);
  auto sharedWeak = std::shared_ptr<GWeakRef>(weakManager, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    g_free(ref);
  });
  auto* wait = new platform::Subscription(cache.whenRuleListAvailable([sharedWeak](const platform::ContentFilter& list) {
    // This returns a strong reference, or null once the manager is gone, hence the unref below.
    auto* alive = static_cast<WebKitUserContentManager*>(g_weak_ref_get(sharedWeak.get()));
    if (!alive) return;
    platform::addContentFilter(alive, list);
    g_object_unref(alive);
  }));
  // The view owns the subscription: when the view is finalized the subscription is deleted, which
  // cancels a wait still pending.
  g_object_set_data_full(G_OBJECT(view), kRuleListWaitKey, wait,
                         [](gpointer data) { delete static_cast<platform::Subscription*>(data); });
  // Called after the wait is registered, so a load that succeeds finds it. When a load is already
  // running, this starts no second one.
  cache.preloadIfNeeded();
}

}  // namespace

std::string AdBlockWebView::mobileUserAgent() {
  static const std::string agent = [] {
    // A throwaway settings object supplies the engine's default agent string, to which the mobile
    // suffix is added. The result is built once and kept for the life of the process.
    WebKitSettings* settings = webkit_settings_new();
    std::string engine = webkit_settings_get_user_agent(settings);
    g_object_unref(settings);
    return engine + " Version/" + systemMajorVersion() + ".0 Mobile/15E148 Safari/604.1";
  }();
  return agent;
}

std::unique_ptr<AdBlockWebViewCoordinator> AdBlockWebView::makeCoordinator(const AdBlockWebViewContext& context) const {
  return std::make_unique<AdBlockWebViewCoordinator>(*this, context);
}

platform::WebView* AdBlockWebView::makeUIView(AdBlockWebViewCoordinator& coordinator) const {
  // The inputs as they are now count as applied: the first update does not
  // act on them again.
  coordinator.lastDesktopMode = isDesktopMode;
  coordinator.lastReloadNonce = reloadNonce;
  coordinator.lastGoBackNonce = goBackNonce;
  coordinator.lastUrlRequestNonce = urlRequestNonce;
  const AdBlockWebViewContext& context = coordinator.context();
  WebViewPool& pool = *context.pool;

  // A pooled view keeps its page: it is bound to the new coordinator and its agent matched to the
  // mode, but its settings, bridge and filters are not set up again.
  if (platform::WebView* pooled = pool.webView(platformId)) {
    coordinator.bind(pooled);
    applyUserAgent(pooled, isDesktopMode);
    std::string current = currentUri(pooled);
    // Loads only when the requested address differs from the one shown, so coming back to the same
    // page does not reload it. The initial address serves only a view that shows nothing and has
    // no request.
    if (requestedURL && requestedURL->absoluteString() != current) {
      load(pooled, *requestedURL);
    } else if (current.empty()) {
      load(pooled, initialURL);
    }
    double estimate = webkit_web_view_get_estimated_load_progress(pooled);
    // A loading view reports at least 0.12, so an estimate of 0.05 becomes 0.12 while 0.6 stays;
    // an idle view reports 1.0.
    coordinator.publishProgressLater(webkit_web_view_is_loading(pooled) ? std::max(estimate, 0.12) : 1.0);
    if (std::string shown = currentUri(pooled); !shown.empty()) coordinator.publishAddressLater(shown);
    return pooled;
  }

  platform::GObjectPtr<WebKitUserContentManager> manager =
      platform::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The bridge and the filter go on the manager before the view exists, so the first page loaded
  // already has them.
  if (context.installPageBridge) context.installPageBridge(manager.get(), platformId);
  // Read once, since it picks one of two ways: the list is added here, or the wait at the end adds
  // it. Doing both would add it twice.
  const bool hasList = context.ruleCache && context.ruleCache->cachedRuleList();
  if (hasList) platform::addContentFilter(manager.get(), context.ruleCache->cachedRuleList());

  platform::WebViewOptions options;
  options.userContentManager = manager.get();
  options.allowAutoplay = true;
  options.javascriptCanOpenWindows = true;  // new windows reach the coordinator
  platform::WebViewPtr created = platform::createWebView(pool.sharedProcessPool(), options);
  platform::WebView* view = created.get();

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_fullscreen(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);  // camera and microphone, asked per request
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  const GdkRGBA background{0.02f, 0.02f, 0.05f, 1.0f};
  webkit_web_view_set_background_color(view, &background);
  applyUserAgent(view, isDesktopMode);

  // Bound and pooled before the load starts, so the coordinator is connected from the first
  // navigation on. The pool keeps the view after `created` goes at the return.
  coordinator.bind(view);
  pool.store(view, platformId);
  load(view, requestedURL ? *requestedURL : initialURL);
  if (!hasList && context.ruleCache) attachRuleListWhenReady(view, *context.ruleCache);
  return view;
}

void AdBlockWebView::updateUIView(platform::WebView* view, AdBlockWebViewCoordinator& coordinator) const {
  coordinator.setParent(*this);
  // An unset last mode counts as a change. The page is reloaded because a new agent string affects
  // only later requests; a view with no address has nothing to reload.
  if (!coordinator.lastDesktopMode || *coordinator.lastDesktopMode != isDesktopMode) {
    coordinator.lastDesktopMode = isDesktopMode;
    applyUserAgent(view, isDesktopMode);
    if (!currentUri(view).empty()) webkit_web_view_reload(view);
  }
  // The counter is compared, not the address, so asking for the same address again loads it again.
  // A changed counter without an address is not recorded and takes effect once an address comes
  // with it.
  if (urlRequestNonce != coordinator.lastUrlRequestNonce && requestedURL) {
    coordinator.lastUrlRequestNonce = urlRequestNonce;
    load(view, *requestedURL);
  }
  if (reloadNonce != coordinator.lastReloadNonce) {
    coordinator.lastReloadNonce = reloadNonce;
    // Shows the start of the reload at once, ahead of the engine's own first estimate.
    coordinator.publishProgressLater(0.12);
    if (!currentUri(view).empty()) {
      webkit_web_view_reload(view);
    } else {
      load(view, initialURL);
    }
  }
  if (goBackNonce != coordinator.lastGoBackNonce) {
    // Recorded even when there is no history, so a back request that could not be met is not
    // carried out later.
    coordinator.lastGoBackNonce = goBackNonce;
    if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
  }
}

AdBlockWebViewHost::AdBlockWebViewHost(AdBlockWebViewContext context)
    : context_(std::move(context)), container_(GTK_WIDGET(g_object_ref_sink(adw_bin_new()))) {
  gtk_widget_set_hexpand(container_, TRUE);
  gtk_widget_set_vexpand(container_, TRUE);
}

AdBlockWebViewHost::~AdBlockWebViewHost() {
  // Dismantling keeps the view alive in the pool; it only leaves this host.
  if (view_ && gtk_widget_get_parent(GTK_WIDGET(view_.get())) == container_) {
    adw_bin_set_child(ADW_BIN(container_), nullptr);
  }
  // The coordinator belongs to this host and goes with it; the container then leaves its parent
  // before the host's own reference, taken in the constructor, is dropped.
  coordinator_.reset();
  platform::detachFromParent(container_);
  g_object_unref(container_);
}

void AdBlockWebViewHost::update(const AdBlockWebView& view) {
  // The first value picks the view; later ones reach that same view through updateUIView(), which
  // does not look at the platform.
  if (!coordinator_) {
    coordinator_ = view.makeCoordinator(context_);
    view_ = platform::WebViewPtr::retain(view.makeUIView(*coordinator_));
    // A pooled view may still sit in another container, and a GTK widget can have only one parent.
    platform::detachFromParent(GTK_WIDGET(view_.get()));
    adw_bin_set_child(ADW_BIN(container_), GTK_WIDGET(view_.get()));
    return;
  }
  view.updateUIView(view_.get(), *coordinator_);
}

}  // namespace tirn::runtime
