#include "app/runtime/platform_launcher.h"

namespace tirn::runtime {

PlatformLauncher::PlatformLauncher(PlatformStore& store, AppDeepLinkRouter& router, WebViewPool& pool)
    : store_(store), router_(router), pool_(pool) {
  pendingSubscription_ = router_.pendingPlatformId.observe([this](const std::optional<std::string>& id) {
    if (id) consumePendingDeepLink();
  });
  consumePendingDeepLink();
}

platform::WebView* PlatformLauncher::openPlatform(const TirnPlatform& platform) {
  selectedPlatformId.set(platform.id);
  pool_.suspendInactiveTabs(platform.id);
  platform::WebView* view = pool_.webView(platform.id);
  if (!view) {
    platform::WebViewPtr created = platform::createWebView(pool_.sharedProcessPool());
    view = created.get();
    pool_.store(view, platform.id);
    webkit_web_view_load_uri(view, platform.url().absoluteString().c_str());
  }
  if (showView) showView(view, platform);
  return view;
}

void PlatformLauncher::consumePendingDeepLink() {
  std::optional<std::string> id = router_.pendingPlatformId.get();
  if (!id) return;
  router_.pendingPlatformId.set(std::nullopt);
  // Copy: opening may publish and so reach code that changes the catalog.
  if (const TirnPlatform* match = platformMatchingLink(store_.platforms.get(), *id)) {
    TirnPlatform platform = *match;
    openPlatform(platform);
  }
}

}  // namespace tirn::runtime
