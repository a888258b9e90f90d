/*
 * Adapts the web view pool, GIO's address launcher and GDK's clipboard to the home model's
 * interfaces, and gives the resting services their little behaviour. Each resting service carries
 * an integer counter: its observers hang on that counter, and a setter stores the new value before
 * raising it.
 */
#include "app/home/home_runtime_services.h"

namespace tirn::home {

namespace {
Subscription observeRevision(platform::Published<int>& revision, std::function<void()> changed) {
  return revision.observe([changed = std::move(changed)](int) { changed(); });
}
}  // namespace

std::optional<PlatformPool::PooledPage> WebViewPoolAdapter::pooledPage(const std::string& id) {
  platform::WebView* view = pool_.webView(id);
  if (!view) return std::nullopt;
  const char* uri = webkit_web_view_get_uri(view);
  // A view that has loaded nothing yet has a null address. It still counts as a pooled page, just
  // one without an address, unlike the empty result above for no view at all.
  return PooledPage{uri ? std::optional<std::string>(uri) : std::nullopt};
}

void DesktopUrlOpener::open(const std::string& address) {
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void DisplayClipboard::setText(const std::string& text) {
  if (GdkDisplay* display = gdk_display_get_default()) {
    gdk_clipboard_set_text(gdk_display_get_clipboard(display), text.c_str());
  }
}

DefaultConfiguration::DefaultConfiguration() : config_(services::defaultLocalConfig()) {}

void DefaultConfiguration::markNoticesSeen(std::int64_t createdAt) {
  // The mark moves only forward: after 50, a call with 40 or 50 changes nothing and tells nobody.
  if (createdAt <= lastSeen_) return;
  lastSeen_ = createdAt;
  revision_.set(revision_.get() + 1);
}

void DefaultConfiguration::fetchSignedAdminConfig(std::function<void()> done) {
  // Nothing is fetched, so the callback runs before this call returns.
  if (done) done();
}

Subscription DefaultConfiguration::observe(std::function<void()> changed) {
  return observeRevision(revision_, std::move(changed));
}

void IdleUpdates::updateServerURL(const std::string& address) {
  server_ = address;
  revision_.set(revision_.get() + 1);
}

Subscription IdleUpdates::observe(std::function<void()> changed) { return observeRevision(revision_, std::move(changed)); }

Subscription UnavailableDnsShield::observe(std::function<void()> changed) {
  return observeRevision(revision_, std::move(changed));
}

Subscription SignedOutAccounts::observe(std::function<void()> changed) {
  return observeRevision(revision_, std::move(changed));
}

}  // namespace tirn::home
