#include "app/runtime/platform_launcher.h"

namespace tirn::runtime {

PlatformLauncher::PlatformLauncher(PlatformStore& store, AppDeepLinkRouter& router, WebViewPool& pool)
    : store_(store), router_(router), pool_(pool) {
  pendingSubscription_ = router_.pendingPlatformId.observe([this](const std::optional<std::string>& id) {
    if (id) consumePendingDeepLink();
  });
  consumePendingDeepLink();
}

platform::WebView* PlatformLauncher::openPlatform(const TirnPlatform& entry) {
  selectedPlatformId.set(entry.id);
  pool_.suspendInactiveTabs(entry.id);
  platform::WebView* view = pool_.webView(entry.id);
  if (!view) {
    platform::WebViewPtr created = platform::createWebView(pool_.sharedProcessPool());
    view = created.get();
    pool_.store(view, entry.id);
    webkit_web_view_load_uri(view, entry.url().absoluteString().c_str());
  }
  if (showView) showView(view, entry);
  return view;
}

void PlatformLauncher::consumePendingDeepLink() {
  std::optional<std::string> id = router_.pendingPlatformId.get();
  if (!id) return;
  router_.pendingPlatformId.set(std::nullopt);
  // Copy: opening may publish and so reach code that changes the catalog.
  if (const TirnPlatform* match = platformMatchingLink(store_.platforms.get(), *id)) {
    TirnPlatform entry = *match;
    openPlatform(entry);
  }
}

}  // namespace tirn::runtime
