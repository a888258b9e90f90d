#include "app/home/workspace_web_host.h"

namespace tirn::home {
namespace {

constexpr const char kMobileUserAgent[] =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 "
    "Mobile/15E148 Safari/604.1";
constexpr const char kDesktopUserAgent[] =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";

}  // namespace

WorkspaceWebHost::WorkspaceWebHost(HomeModel& model, runtime::WebViewPool& pool) : model_(model), pool_(pool) {}

WorkspaceWebHost::~WorkspaceWebHost() {
  for (auto& [id, hosted] : hosted_) {
    if (pool_.webView(id) == hosted.view) g_signal_handlers_disconnect_by_data(hosted.view, this);
  }
}

WebRequestInputs WorkspaceWebHost::inputsFor(const TirnPlatform& platform) const {
  return {model_.requestedURL(), model_.urlRequestNonce(), model_.reloadNonce(), model_.goBackNonce(),
          platform.id == runtime::kMusicPlatformId || model_.isDesktopMode()};
}

void WorkspaceWebHost::applyDesktopMode(WebKitWebView* view, bool desktop) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_user_agent(settings, desktop ? kDesktopUserAgent : kMobileUserAgent);
}

WorkspaceWebHost::Hosted* WorkspaceWebHost::hosted(const std::string& id) {
  auto found = hosted_.find(id);
  if (found == hosted_.end()) return nullptr;
  // The pool may have dropped or replaced the view (closed, evicted).
  if (pool_.webView(id) != found->second.view) {
    hosted_.erase(found);
    return nullptr;
  }
  return &found->second;
}

WebKitWebView* WorkspaceWebHost::acquire(const TirnPlatform& platform) {
  if (Hosted* known = hosted(platform.id)) return known->view;
  WebRequestInputs inputs = inputsFor(platform);
  WebKitWebView* view = pool_.webView(platform.id);
  const bool madeHere = !view;
  if (!view) {
    platform::WebViewOptions options;
    platform::WebViewPtr created = platform::createWebView(pool_.sharedProcessPool(), options);
    view = created.get();
    pool_.store(view, platform.id);
    applyDesktopMode(view, inputs.isDesktopMode);
    const platform::Url first = inputs.requestedURL ? *inputs.requestedURL : platform.url();
    webkit_web_view_load_uri(view, first.absoluteString().c_str());
  }
  g_signal_connect(view, "notify::uri", G_CALLBACK(onUri), this);
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
  Hosted& entry = hosted_[platform.id];
  entry.view = view;
  entry.tracker.emplace(inputs, madeHere);
  return view;
}

void WorkspaceWebHost::setVisible(const std::optional<TirnPlatform>& platform) {
  std::optional<std::string> id = platform ? std::optional<std::string>(platform->id) : std::nullopt;
  if (visibleId_ && visibleId_ != id) {
    if (auto found = hosted_.find(*visibleId_); found != hosted_.end() && found->second.tracker)
      found->second.tracker->hidden();
  }
  visibleId_ = id;
  visiblePlatform_ = platform;
  update();
}

void WorkspaceWebHost::update() {
  if (!visiblePlatform_) return;
  Hosted* entry = hosted(visiblePlatform_->id);
  if (!entry) return;
  WebRequestActions actions = entry->tracker->visible(inputsFor(*visiblePlatform_));
  WebKitWebView* view = entry->view;
  if (actions.switchDesktopMode) {
    applyDesktopMode(view, *actions.switchDesktopMode);
    if (!actions.load) webkit_web_view_reload(view);
  }
  if (actions.load) {
    webkit_web_view_load_uri(view, actions.load->absoluteString().c_str());
  } else if (actions.reload) {
    webkit_web_view_reload(view);
  } else if (actions.goBack && webkit_web_view_can_go_back(view)) {
    webkit_web_view_go_back(view);
  }
}

void WorkspaceWebHost::onUri(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WorkspaceWebHost*>(data);
  if (!self->visibleId_) return;
  auto found = self->hosted_.find(*self->visibleId_);
  if (found == self->hosted_.end() || found->second.view != view) return;
  const char* uri = webkit_web_view_get_uri(view);
  // A refused or failed navigation leaves no address: keep the one asked for.
  if (!uri || !*uri) return;
  if (self->model_.currentURLString() != uri) self->model_.setCurrentURLString(uri);
}

void WorkspaceWebHost::onProgress(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* self = static_cast<WorkspaceWebHost*>(data);
  if (!self->visibleId_) return;
  auto found = self->hosted_.find(*self->visibleId_);
  if (found == self->hosted_.end() || found->second.view != view) return;
  self->model_.webProgress.set(webkit_web_view_get_estimated_load_progress(view));
}

GtkWidget* WorkspaceWebHost::onCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer data) {
  auto* self = static_cast<WorkspaceWebHost*>(data);
  if (!self->showPopup) return nullptr;
  // The popup shares its opener's web process and session, so sign-ins
  // carry over and window.opener works.
  GtkWidget* popup = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, nullptr));
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(+[](GtkWidget* shown, gpointer host) {
                     auto* me = static_cast<WorkspaceWebHost*>(host);
                     if (me->showPopup) me->showPopup(shown);
                   }),
                   self);
  g_signal_connect(popup, "close", G_CALLBACK(+[](GtkWidget*, gpointer host) {
                     auto* me = static_cast<WorkspaceWebHost*>(host);
                     if (me->closePopup) me->closePopup();
                   }),
                   self);
  return popup;
}

}  // namespace tirn::home
