/*
 * Builds the services in the order they depend on one another and gathers them in one context that
 * views are given. The rule cache asks the bridge for its JSON and the context refers to the
 * services themselves, so the order of construction and teardown matters. A restart swaps just the
 * rule cache and points the context at the new one.
 */
#include "tests/app/runtime/blocking_services_support.h"

#include "platform/worker_thread.h"
#include "tests/platform/main_loop_support.h"

namespace tirn::testing {

BlockingServices::BlockingServices(TemporaryProfile& profile, platform::WebSession& session,
                                   platform::UserDefaults& defaults, const std::string& warmupBaseUri,
                                   Options serviceOptions) {
  runtime::WebViewPool::Options options;
  options.warmupHtml = "<!doctype html><title>warm-up</title>";
  options.warmupBaseUri = warmupBaseUri;
  pool_ = std::make_unique<runtime::WebViewPool>(session, audio_, nowPlaying_, options);
  runtime::CoreFunctions core = std::move(serviceOptions.core);
  // Replaced before the functions move into the bridge. A null result stands for a failed
  // conversion.
  if (serviceOptions.conversionFails) core.convertToContentBlocking = [](const char*) -> char* { return nullptr; };
  bridge_ = std::make_unique<runtime::TirnCoreBridge>(std::move(core));
  bridge_->prepareEngine();
  filterStore_ = std::make_unique<platform::ContentFilterStore>(runtime::ruleListStoreFolder(profile.directories()));
  restartRuleCache();
  accounts_ = std::make_unique<runtime::AccountSessionManager>(session, defaults);
  // Comes after restartRuleCache() because it dereferences the rule cache. The pointer which that
  // first call stored in the context is overwritten here.
  context_ = runtime::blockingViewContext({.pool = *pool_,
                                           .ruleCache = *ruleCache_,
                                           .styleCache = styleCache_,
                                           .bridge = *bridge_,
                                           .accounts = accounts_.get(),
                                           .notifications = notifications_});
}

BlockingServices::~BlockingServices() {
  // Page queries on workers use the bridge: let them end first.
  { platform::WorkerDrain drain; }
  accounts_.reset();
  pool_.reset();
  ruleCache_.reset();
  // Runs callbacks still queued by the services just destroyed while the bridge is alive.
  drainMainContext();
  bridge_.reset();
}

void BlockingServices::restartRuleCache() {
  // The cache's callback holds this raw pointer, so the bridge must outlive each cache made here.
  runtime::TirnCoreBridge* bridge = bridge_.get();
  ruleCache_ =
      std::make_unique<runtime::AdBlockRuleCache>(*filterStore_, [bridge] { return bridge->contentBlockingJSON(); });
  context_.ruleCache = ruleCache_.get();
}

bool BlockingServices::preloadRuleList(std::chrono::milliseconds timeout) {
  bool done = false;
  ruleCache_->preloadIfNeeded([&] { done = true; });
  // The callback reports only that loading ended. The second test tells success from failure,
  // since a failed conversion leaves no cached list.
  return runUntil([&] { return done; }, timeout) && ruleCache_->cachedRuleList() != nullptr;
}

}  // namespace tirn::testing
