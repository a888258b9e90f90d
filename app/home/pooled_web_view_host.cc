/*
 * Links pooled web views with the home model in both directions. viewFor() supplies a view and
 * connects its signals, through which the selected page reports its progress and address. In the
 * other direction, a changed request nonce makes onModelChanged() load the requested address into
 * the selected view. handledNonce_ records the last request dealt with, so one request is not
 * loaded by both paths.
 */
#include "app/home/pooled_web_view_host.h"

#include "platform/web_view.h"

namespace tirn::home {

PooledWebViewHost::PooledWebViewHost(HomeModel& model, runtime::WebViewPool& pool)
    : model_(model), pool_(pool), handledNonce_(model.urlRequestNonce()) {
  // The subscription is the last member and so is destroyed first, before the state its callback
  // uses.
  subscription_ = model_.observe([this] { onModelChanged(); });
}

GtkWidget* PooledWebViewHost::viewFor(const TirnPlatform& platform) {
  platform::WebView* view = pool_.webView(platform.id);
  if (!view) {
    platform::WebViewPtr created = platform::createWebView(pool_.sharedProcessPool());
    view = created.get();
    // `created` goes out of scope with this block while `view` is used after it, so the pool must
    // be holding the view by then.
    pool_.store(view, platform.id);
    const auto& requested = model_.requestedURL();
    std::string address = requested ? requested->absoluteString() : platform.url().absoluteString();
    // The new view loads the current request itself; marking it handled stops a later notification
    // from loading it again.
    handledNonce_ = model_.urlRequestNonce();
    webkit_web_view_load_uri(view, address.c_str());
  }
  follow(view, platform.id);
  gtk_widget_set_hexpand(GTK_WIDGET(view), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
  return GTK_WIDGET(view);
}

namespace {
constexpr const char kFollowedKey[] = "tirn-home-platform-id";

// Whether `view` is the selected platform's.
bool isSelected(const HomeModel& model, gpointer view) {
  // An untagged view counts as not selected.
  const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(view), kFollowedKey));
  return id && model.selectedPlatform() && model.selectedPlatform()->id == *id;
}
}  // namespace

void PooledWebViewHost::follow(platform::WebView* view, const std::string& id) {
  // The tag also shows that the view is already connected, so asking for the same view again adds
  // no second set of handlers.
  if (g_object_get_data(G_OBJECT(view), kFollowedKey)) return;
  g_object_set_data_full(G_OBJECT(view), kFollowedKey, new std::string(id),
                         [](gpointer data) { delete static_cast<std::string*>(data); });
  connections_.emplace_back(
      view, g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
                               auto* self = static_cast<PooledWebViewHost*>(data);
                               auto* webView = WEBKIT_WEB_VIEW(object);
                               // Views in the background stay connected, and their progress must
                               // not overwrite that of the selected page.
                               if (isSelected(self->model_, webView)) {
                                 self->model_.webProgress.set(webkit_web_view_get_estimated_load_progress(webView));
                               }
                             }),
                             this));
  connections_.emplace_back(
      view, g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* webView, WebKitLoadEvent event, gpointer data) {
                               // The address is reported when the page is committed and again when
                               // it finishes, by which time it may have changed.
                               if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
                               auto* self = static_cast<PooledWebViewHost*>(data);
                               if (!isSelected(self->model_, webView)) return;
                               if (const char* uri = webkit_web_view_get_uri(webView)) {
                                 self->model_.setCurrentURLString(uri);
                               }
                             }),
                             this));
}

void PooledWebViewHost::onModelChanged() {
  // Notifications without a new request stop here, so they do not reload the page.
  if (model_.urlRequestNonce() == handledNonce_) return;
  handledNonce_ = model_.urlRequestNonce();
  const auto& selected = model_.selectedPlatform();
  const auto& requested = model_.requestedURL();
  // The nonce is already stored, so a request that arrives with no platform selected is not
  // retried later.
  if (!selected || !requested) return;
  if (platform::WebView* view = pool_.webView(selected->id)) {
    webkit_web_view_load_uri(view, requested->absoluteString().c_str());
  }
}

}  // namespace tirn::home
