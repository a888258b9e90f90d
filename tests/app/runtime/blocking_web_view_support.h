// Display-test fixture for blocking web views: fixture pages under the real
// sites' host names (the session's proxy is the local server), a pool, the
// rule-list store in the test's profile, a real core bridge whose page
// queries and conversions are counted, the style cache, an account manager,
// the real page bridge, and the bindings a screen would own.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/runtime/account_session_manager.h"
#include "app/runtime/ad_block_rule_cache.h"
#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_coordinator.h"
#include "app/runtime/web_view_pool.h"
#include "platform/audio_session.h"
#include "platform/content_filter_store.h"
#include "platform/notification_center.h"
#include "platform/now_playing.h"
#include "platform/user_defaults.h"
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

  runtime::AdBlockWebViewContext& context() { return context_; }
  runtime::WebViewPool& pool() { return *pool_; }
  runtime::AdBlockRuleCache& ruleCache() { return *ruleCache_; }
  runtime::CosmeticStyleCache& styleCache() { return styleCache_; }
  runtime::TirnCoreBridge& bridge() { return *bridge_; }
  runtime::AccountSessionManager& accounts() { return *accounts_; }
  platform::ContentFilterStore& filterStore() { return *filterStore_; }
  platform::UserDefaults& defaults() { return *defaults_; }

  // Makes a fresh rule cache over the same store (a later start).
  void restartRuleCache();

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
  platform::AudioSession audio_;
  platform::NotificationCenter notifications_;
  platform::NowPlayingCenter nowPlaying_;
  std::unique_ptr<runtime::WebViewPool> pool_;
  std::unique_ptr<runtime::TirnCoreBridge> bridge_;
  std::unique_ptr<platform::ContentFilterStore> filterStore_;
  std::unique_ptr<runtime::AdBlockRuleCache> ruleCache_;
  runtime::CosmeticStyleCache styleCache_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<runtime::AccountSessionManager> accounts_;
  runtime::AdBlockWebViewContext context_;
};

}  // namespace tirn::testing
