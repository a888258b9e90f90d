// NetworkFilterList: a read-only view of one of the engine's network rule
// lists, answering which of its rules apply to a request.
//
// A list keeps three candidate maps from a 32-bit key (the low half of a
// 64-bit hash) to rules. A check looks them up in a fixed order, each with
// the request's own hashes in their order:
//   1. source-domain map, with the source host's label-suffix hashes;
//   2. target-domain map, with the request host's label-suffix hashes;
//   3. token map, with the address's tokens (always ending in token 0, the
//      key of rules without a usable token).
// Every candidate gets the full rule test (FlatNetworkFilter::matches; the
// rules of crowded keys first meet their CandidateHints, which refuse only
// what that test would refuse) and then the tag test: an untagged rule applies; a tagged one only when its
// tag is among the active tags. Nothing is de-duplicated: a rule reached
// through two keys of the request is tested, and by check_all listed, twice.
//
// What can be relied on: the view owns nothing and is made for one check;
// it is valid as long as the FilterDataContext. Its only writes go to the
// RegexManager it is given.
#pragma once

#include <optional>
#include <vector>

#include "engine/filters/fb_network.h"
#include "engine/filters/filter_data_context.h"
#include "engine/flatbuffers/containers/flat_multimap.h"

namespace tirn {

namespace fb {
struct NetworkFilterList;
}

class NetworkFilterList {
 public:
  using Map = FlatMultiMapView<std::uint32_t, fb::NetworkFilter>;

  // REQUIRES: `list` lies in `context`'s buffer; the context outlives the view.
  // `number`, when known, is the list's position among the engine's lists,
  // which finds the context's aids for its maps without a search. The maps
  // and their aids are looked up here, once, so a view kept for many
  // checks (the blocker keeps one per list) costs nothing per check.
  NetworkFilterList(const fb::NetworkFilterList& list, const FilterDataContext& context,
                    std::size_t number = kUnknownNumber);
  static constexpr std::size_t kUnknownNumber = static_cast<std::size_t>(-1);

  // True when all three maps are empty.
  bool is_empty() const { return empty_; }

  // The first rule that applies, in the phase order above.
  std::optional<CheckResult> check(const Request& request, const TagSet& active_tags,
                                   RegexManager& regexes) const;

  // Every rule that applies, in the order found.
  std::vector<CheckResult> check_all(const Request& request, const TagSet& active_tags,
                                     RegexManager& regexes) const;

 private:
  // Calls `found` for every applying rule in phase order until it returns
  // true (stop).
  template <typename Found>
  void for_each_match(const Request& request, const TagSet& active_tags, RegexManager& regexes,
                      Found&& found) const;

  const FilterDataContext* context_;
  Map tokens_;
  Map source_domains_;
  Map target_domains_;
  KeyLookupAids token_aids_;
  KeyLookupAids source_aids_;
  KeyLookupAids target_aids_;
  bool empty_;
};

}  // namespace tirn
