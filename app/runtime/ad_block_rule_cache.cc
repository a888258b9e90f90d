/*
 * Loads the compiled rule list and hands it to whoever waits. A load goes from the store look-up
 * to, if needed, conversion on a worker and compilation, and ends in finishLoad(). Load waiters
 * are called when the current load ends, with or without a list; list waiters stay until a list
 * arrives.
 */
#include "app/runtime/ad_block_rule_cache.h"

#include <map>

#include "platform/main_queue.h"
#include "platform/worker_thread.h"

namespace tirn::runtime {

AdBlockRuleCache::AdBlockRuleCache(platform::ContentFilterStore& store, Convert convert)
    : store_(store), convert_(std::move(convert)) {}

AdBlockRuleCache::~AdBlockRuleCache() { *self_ = nullptr; }

void AdBlockRuleCache::preloadIfNeeded(std::function<void()> done) {
  if (cachedRuleList_) {
    if (done) done();
    return;
  }
  if (done) loadWaiters_.push_back(std::move(done));
  // The callback is queued before this test, so a call made during a load is answered when that
  // load ends.
  if (isLoading_) return;
  isLoading_ = true;
  std::weak_ptr<AdBlockRuleCache*> weak = self_;
  store_.lookUp(kRuleListId, [weak](platform::ContentFilter found) {
    auto self = weak.lock();
    if (!self || !*self) return;
    AdBlockRuleCache& cache = **self;
    if (found) {
      cache.finishLoad(std::move(found));
      return;
    }
    // Not stored yet: convert on a worker, compile here.
    Convert convert = cache.convert_;
    platform::runOnWorker<std::optional<std::string>>(
        [convert] { return convert(); },
        [weak](std::optional<std::string> json) {
          auto self = weak.lock();
          if (!self || !*self) return;
          AdBlockRuleCache& cache = **self;
          if (!json) {
            cache.finishLoad(nullptr);
            return;
          }
          cache.store_.compile(kRuleListId, *json, [weak](platform::ContentFilter compiled) {
            auto self = weak.lock();
            if (self && *self) (*self)->finishLoad(std::move(compiled));
          });
        });
  });
}

void AdBlockRuleCache::finishLoad(platform::ContentFilter list) {
  cachedRuleList_ = std::move(list);
  isLoading_ = false;
  if (cachedRuleList_) {
    // Taken out of the map first, so a callback that cancels a wait does not change what the loop
    // walks over.
    auto waiters = std::move(*listWaiters_);
    listWaiters_->clear();
    for (auto& [id, attach] : waiters) attach(cachedRuleList_);
  }
  // isLoading_ is already false here, so after a failure a callback may start another load; its
  // own waiter then goes into the emptied list.
  auto done = std::move(loadWaiters_);
  loadWaiters_.clear();
  for (auto& callback : done) callback();
}

platform::Subscription AdBlockRuleCache::whenRuleListAvailable(
    std::function<void(const platform::ContentFilter&)> attach) {
  if (cachedRuleList_) {
    attach(cachedRuleList_);
    return {};
  }
  int id = nextWaiter_++;
  (*listWaiters_)[id] = std::move(attach);
  // Held weakly: a subscription may outlive the cache, and cancelling it then does nothing.
  std::weak_ptr<std::map<int, std::function<void(const platform::ContentFilter&)>>> weak = listWaiters_;
  return platform::Subscription([weak, id] {
    if (auto waiters = weak.lock()) waiters->erase(id);
  });
}

}  // namespace tirn::runtime
