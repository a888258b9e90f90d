// AdBlockRuleCache: the compiled content-rule list that every blocking web
// view carries. It lives in the web engine's rule-list store under
// "TirnDefaultRuleList_v10": the first start converts the built-in filter
// list (on a worker thread) and compiles it there; every later start finds
// it in the store and converts nothing.
//
// A load that ends without a list (the conversion or the compilation failed)
// keeps nothing, so the next preloadIfNeeded() tries again; views made
// meanwhile wait for whichever later load succeeds (whenRuleListAvailable),
// so none stays without the list for its life. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_directories.h"
#include "platform/content_filter_store.h"
#include "platform/published.h"

namespace tirn::runtime {

// Where the compiled list is kept: a folder of Tirn's XDG data directory.
inline std::string ruleListStoreFolder(const platform::AppDirectories& dirs) { return dirs.data + "/content-filters"; }

class AdBlockRuleCache {
 public:
  static constexpr const char kRuleListId[] = "TirnDefaultRuleList_v10";
  // The built-in list as content-rule JSON, none on failure. Runs on a
  // worker thread (TirnCoreBridge::contentBlockingJSON in the application).
  using Convert = std::function<std::optional<std::string>()>;

  // Borrows `store`, which must outlive the cache.
  AdBlockRuleCache(platform::ContentFilterStore& store, Convert convert);
  ~AdBlockRuleCache();
  AdBlockRuleCache(const AdBlockRuleCache&) = delete;
  AdBlockRuleCache& operator=(const AdBlockRuleCache&) = delete;

  // The compiled list; null until a load has succeeded, then never changes.
  const platform::ContentFilter& cachedRuleList() const { return cachedRuleList_; }
  // A look-up or a compilation is running.
  bool isLoading() const { return isLoading_; }

  // Makes sure the list is loaded when it can be: looks it up, and compiles
  // it when the store has none. `done` runs on the main loop once the load
  // this call started or found running has ended (at once, in this call,
  // when the list is already present). Only one load runs at a time.
  void preloadIfNeeded(std::function<void()> done = nullptr);

  // Calls `attach` with the list as soon as there is one: now when it is
  // present, else when a later load succeeds (however many fail before).
  // Going away, the subscription cancels the call.
  [[nodiscard]] platform::Subscription whenRuleListAvailable(std::function<void(const platform::ContentFilter&)> attach);

 private:
  void finishLoad(platform::ContentFilter list);

  platform::ContentFilterStore& store_;
  Convert convert_;
  platform::ContentFilter cachedRuleList_;
  bool isLoading_ = false;
  std::vector<std::function<void()>> loadWaiters_;
  std::shared_ptr<std::map<int, std::function<void(const platform::ContentFilter&)>>> listWaiters_ =
      std::make_shared<std::map<int, std::function<void(const platform::ContentFilter&)>>>();
  int nextWaiter_ = 0;
  // Answers arriving after the cache is gone find this expired.
  std::shared_ptr<AdBlockRuleCache*> self_ = std::make_shared<AdBlockRuleCache*>(this);
};

}  // namespace tirn::runtime
