// The per-host element-hiding style: the script that hides what the filter
// engine names for a page (cosmeticStyleScript), and the cache of those
// scripts by lowercased page host, so a host seen before costs no engine
// query. An empty cached text means "nothing to hide" and is distinct from
// no entry. Only successful queries are stored. Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tirn::runtime {

// The id of the style element the script creates or reuses.
inline constexpr char kDynamicStyleId[] = "__tirn_dynamic_css__";

// The script that puts `hideSelectors` into the page's one dynamic style
// element as "<selectors joined by ', '> { display: none !important; }";
// the empty text when there is nothing to hide. Running it again replaces
// the earlier rules.
std::string cosmeticStyleScript(const std::vector<std::string>& hideSelectors);

class CosmeticStyleCache {
 public:
  // Entries beyond this empty the whole cache before the next store.
  static constexpr std::size_t kMaxEntries = 129;

  // The lowercased host of `pageUrl`; none without one.
  static std::optional<std::string> hostKey(const std::string& pageUrl);

  // The script stored for the page's host; none when there is none or the
  // address has no host.
  std::optional<std::string> cachedCosmeticJS(const std::string& pageUrl) const;
  // Stores `script` under the page's host (nothing without a host).
  void storeCosmeticJS(std::string script, const std::string& pageUrl);

 private:
  // Reads its state for tests (tests/app/runtime/runtime_probes_support.h).
  friend struct CosmeticStyleCacheProbe;

  std::map<std::string, std::string> entries_;
};

}  // namespace tirn::runtime
