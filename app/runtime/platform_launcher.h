// PlatformLauncher: opening catalog entries in pooled web views, and
// opening the entry a deep link names. It is the behaviour behind the
// launcher window, kept free of widgets so it is tested without them; the
// window gives it `showView` to put a view on screen. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/deep_link_router.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/tirn_platform.h"
#include "app/runtime/web_view_pool.h"
#include "platform/published.h"
#include "platform/web_view.h"

namespace tirn::runtime {

class PlatformLauncher {
 public:
  // Borrows all three, and what `blocking` names; they must outlive the
  // launcher. Views are blocking web views over `blocking` (its pool is
  // `pool`). Takes a link that is already pending, and every later one.
  PlatformLauncher(PlatformStore& store, AppDeepLinkRouter& router, WebViewPool& pool,
                   AdBlockWebViewContext blocking = {});
  PlatformLauncher(const PlatformLauncher&) = delete;
  PlatformLauncher& operator=(const PlatformLauncher&) = delete;
  ~PlatformLauncher();

  // Called with each view to show and its entry.
  std::function<void(platform::WebView*, const TirnPlatform&)> showView;
  platform::Published<std::optional<std::string>> selectedPlatformId;
  // What the shown platform's view reports.
  platform::Published<std::string> currentURLString;
  platform::Published<int> blockedCount{0};
  platform::Published<PopupWebViewItemPtr> activePopup;
  WebProgressState progress;

  // Selects `entry`, pauses the other pooled pages (not the media
  // platforms), and shows its pooled view or a new one loading its address.
  platform::WebView* openPlatform(const TirnPlatform& entry);
  // Takes the router's pending id (setting it back to none) and opens the
  // first catalog entry whose id matches it ignoring case; an id that
  // matches nothing is dropped.
  void consumePendingDeepLink();

 private:
  PlatformStore& store_;
  AppDeepLinkRouter& router_;
  WebViewPool& pool_;
  AdBlockWebViewContext blocking_;
  std::unique_ptr<AdBlockWebViewCoordinator> coordinator_;  // of the shown view
  platform::Subscription pendingSubscription_;
};

}  // namespace tirn::runtime
