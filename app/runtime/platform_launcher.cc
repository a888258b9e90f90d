#include "app/runtime/platform_launcher.h"

#include "app/runtime/web_view_coordinator.h"

namespace tirn::runtime {

PlatformLauncher::PlatformLauncher(PlatformStore& store, AppDeepLinkRouter& router, WebViewPool& pool,
                                   AdBlockWebViewContext blocking)
    : store_(store), router_(router), pool_(pool), blocking_(std::move(blocking)) {
  blocking_.pool = &pool_;
  pendingSubscription_ = router_.pendingPlatformId.observe([this](const std::optional<std::string>& id) {
    if (id) consumePendingDeepLink();
  });
  consumePendingDeepLink();
}

PlatformLauncher::~PlatformLauncher() = default;

platform::WebView* PlatformLauncher::openPlatform(const TirnPlatform& entry) {
  selectedPlatformId.set(entry.id);
  pool_.suspendInactiveTabs(entry.id);
  // The pooled view or a new blocking one, delegated to a coordinator of
  // its own for as long as it is the one shown.
  AdBlockWebView inputs(entry.id, entry.url());
  inputs.currentURLString = currentURLString;
  inputs.blockedCount = blockedCount;
  inputs.activePopup = activePopup;
  inputs.progressState = &progress;
  coordinator_ = inputs.makeCoordinator(blocking_);
  platform::WebView* view = inputs.makeUIView(*coordinator_);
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
