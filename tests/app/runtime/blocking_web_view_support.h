// Display-test fixture for blocking web views: fixture pages under the real
// sites' host names (the session's proxy is the local server), the
// runtime's services (BlockingServices) with a real core bridge whose page
// queries and conversions are counted, a stepped clock, and the bindings a
// screen would own.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/web_view_coordinator.h"
#include "platform/user_defaults.h"
#include "tests/app/runtime/blocking_services_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {

class BlockingWebViewTest : public WebViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The inputs a screen would give for `platformId`, bound to this fixture's
  // values.
  runtime::AdBlockWebView inputs(const std::string& platformId, const std::string& initialUrl);
  // A host placed in the window, updated once with `view`.
  std::unique_ptr<runtime::AdBlockWebViewHost> place(const runtime::AdBlockWebView& view);
  // Places `url` under `platformId` and waits for the page to finish.
  std::unique_ptr<runtime::AdBlockWebViewHost> open(const std::string& platformId, const std::string& url);

  // Loads the rule list (compiling it when the store has none) and waits.
  bool preloadRuleList(std::chrono::milliseconds timeout = std::chrono::seconds(120));
  // Waits until the posted and worker work of the last page has settled.
  void settle(WebKitWebView* view);

  runtime::AdBlockWebViewContext& context() { return services_->context(); }
  runtime::WebViewPool& pool() { return services_->pool(); }
  runtime::AdBlockRuleCache& ruleCache() { return services_->ruleCache(); }
  runtime::CosmeticStyleCache& styleCache() { return services_->styleCache(); }
  runtime::TirnCoreBridge& bridge() { return services_->bridge(); }
  runtime::AccountSessionManager& accounts() { return services_->accounts(); }
  platform::ContentFilterStore& filterStore() { return services_->filterStore(); }
  platform::UserDefaults& defaults() { return *defaults_; }

  // Makes a fresh rule cache over the same store (a later start).
  void restartRuleCache() { services_->restartRuleCache(); }

  std::atomic<int> cosmeticQueries{0};
  std::atomic<int> conversions{0};
  std::atomic<bool> failConversion{false};
  std::atomic<bool> failCosmetic{false};
  platform::Published<std::string> currentURL;
  platform::Published<int> blockedCount{0};
  platform::Published<runtime::PopupWebViewItemPtr> activePopup;
  runtime::WebProgressState progress;
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};

 private:
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<BlockingServices> services_;
};

}  // namespace tirn::testing
