// The runtime's real services behind blocking web views, made as the
// composition root makes them, for display tests: the pool (with a local
// warm-up page), the engine bridge with its engine built, the rule-list
// store in the test's profile and its cache, the hiding styles, the account
// manager, the notification center the page bridge posts to, and the
// context every blocking web view gets (blockingViewContext).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/runtime/account_session_manager.h"
#include "app/runtime/ad_block_rule_cache.h"
#include "app/runtime/blocking_view_context.h"
#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_pool.h"
#include "platform/audio_session.h"
#include "platform/content_filter_store.h"
#include "platform/notification_center.h"
#include "platform/now_playing.h"
#include "platform/user_defaults.h"
#include "platform/web_session.h"
#include "tests/platform/profile_support.h"

namespace tirn::testing {

class BlockingServices {
 public:
  struct Options {
    // The engine's functions the bridge calls (a test may wrap them to count
    // or fail calls).
    runtime::CoreFunctions core = runtime::CoreFunctions::real();
    // The built-in list's conversion fails: no view ever gets a rule list
    // (the coordinator's own popup check is then the only one).
    bool conversionFails = false;
  };
  // Borrows all; they must outlive this. `warmupBaseUri` is a local page.
  BlockingServices(TemporaryProfile& profile, platform::WebSession& session, platform::UserDefaults& defaults,
                   const std::string& warmupBaseUri, Options options);
  BlockingServices(TemporaryProfile& profile, platform::WebSession& session, platform::UserDefaults& defaults,
                   const std::string& warmupBaseUri)
      : BlockingServices(profile, session, defaults, warmupBaseUri, Options()) {}
  // Lets the workers' page queries end, then takes the views down before
  // the rule cache and the bridge they use.
  ~BlockingServices();
  BlockingServices(const BlockingServices&) = delete;
  BlockingServices& operator=(const BlockingServices&) = delete;

  // Loads the rule list (compiling it, the first time in a profile) and
  // waits for it.
  bool preloadRuleList(std::chrono::milliseconds timeout = std::chrono::seconds(120));
  // Makes a fresh rule cache over the same store (a later start).
  void restartRuleCache();

  runtime::WebViewPool& pool() { return *pool_; }
  runtime::TirnCoreBridge& bridge() { return *bridge_; }
  runtime::AdBlockRuleCache& ruleCache() { return *ruleCache_; }
  runtime::CosmeticStyleCache& styleCache() { return styleCache_; }
  runtime::AccountSessionManager& accounts() { return *accounts_; }
  platform::ContentFilterStore& filterStore() { return *filterStore_; }
  platform::NotificationCenter& notifications() { return notifications_; }
  runtime::AdBlockWebViewContext& context() { return context_; }

 private:
  platform::AudioSession audio_;
  platform::NowPlayingCenter nowPlaying_;
  platform::NotificationCenter notifications_;
  std::unique_ptr<runtime::WebViewPool> pool_;
  std::unique_ptr<runtime::TirnCoreBridge> bridge_;
  std::unique_ptr<platform::ContentFilterStore> filterStore_;
  std::unique_ptr<runtime::AdBlockRuleCache> ruleCache_;
  runtime::CosmeticStyleCache styleCache_;
  std::unique_ptr<runtime::AccountSessionManager> accounts_;
  runtime::AdBlockWebViewContext context_;
};

}  // namespace tirn::testing
