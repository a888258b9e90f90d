// Building the engine's eight network rule lists.
//
// NetworkRulesBuilder receives every parsed network rule with the number of
// the list it belongs to, writes it into the flat buffer and files it in
// that list's three candidate maps: under the least used token of its
// pattern or host name (token map), under the hashes of its "domain"
// entries (source-domain map) or of its "to" entries (target-domain map).
// At the end it drops the rules that "badfilter" rules cancel, merges the
// token-less plain rules (optimizer) and writes the lists.
//
// Call order: construct; add_filter_internal / add_badfilter_id for every
// rule, in list order; serialize() once, which consumes the builder. The
// rules' line texts must stay alive until serialize() (rules held for the
// optimizer keep views into them). Single-threaded.
//
// Determinism: the written buffer depends only on the rules and the order
// they arrive in (no hash-map iteration order reaches it), so two builds of
// the same lists give byte-identical buffers, in one process or in two.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

#include "engine/filters/fb_builder.h"
#include "engine/filters/network.h"
#include "engine/filters/token_selector.h"
#include "engine/flatbuffers/containers/flat_multimap.h"
#include "engine/utils/tokenizer.h"

namespace tirn {

namespace fb {
struct NetworkFilter;
struct NetworkFilterList;
}  // namespace fb

// Where a rule came from, written only in debug mode; kNone otherwise.
struct NetworkFilterDebugData {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  std::uint32_t source_index = kNone;  // 0-based position of its list in the filter set
  std::uint32_t line_index = kNone;    // 0-based line number in that list
};

// One value of a list's candidate maps: the written rule and its identity,
// which stays on the builder side so cancelled rules can be removed.
struct NetworkFilterFlatEntry {
  flatbuffers::Offset<fb::NetworkFilter> filter;
  std::uint64_t id = 0;

  flatbuffers::Offset<fb::NetworkFilter> flat_offset() const { return filter; }
};

// Writes one rule as an fb::NetworkFilter table: the mask (omitted when it
// is the default), each present domain list as sorted unique positions in
// the builder's unique domain table, the pattern (one text in `pattern`,
// two or more in `patterns`, none for an empty pattern), the optional texts
// and the debug data. Features, line hash and to_suffixes_only are not
// written.
flatbuffers::Offset<fb::NetworkFilter> write_network_filter(EngineFlatBuilder& builder,
                                                            const NetworkFilter& filter,
                                                            NetworkFilterDebugData debug);

// One list under construction.
class NetworkFilterListBuilder {
 public:
  // Initial room of the maps, for the usual list sizes.
  static constexpr std::size_t kTokenMapCapacity = 1024;
  static constexpr std::size_t kDomainMapCapacity = 256;

  explicit NetworkFilterListBuilder(bool optimize);

  // Files one rule (see NetworkRulesBuilder::add_filter_internal).
  void add_filter(NetworkFilter&& filter, NetworkFilterDebugData debug, EngineFlatBuilder& builder);

  // Writes the list, leaving out every rule whose identity is in
  // `cancelled`. Consumes the list builder.
  flatbuffers::Offset<fb::NetworkFilterList> serialize(
      EngineFlatBuilder& builder, const std::unordered_set<std::uint64_t>& cancelled) &&;

  bool optimize() const { return optimize_; }
  const TokenSelector& token_selector() const { return token_selector_; }

 private:
  using Map = FlatMultiMapBuilder<std::uint32_t, NetworkFilterFlatEntry>;

  Map filter_map_{kTokenMapCapacity};
  Map opt_domains_map_{kDomainMapCapacity};
  Map opt_to_domains_map_{kDomainMapCapacity};
  TokenSelector token_selector_;
  // Rules held back for the optimizer, by token (in practice only token 0),
  // in ascending token order.
  std::map<std::uint32_t, std::vector<NetworkFilter>> optimizable_;
  // Reused for every rule: filing allocates nothing for tokens.
  utils::TokenBuffer token_buffer_;
  bool optimize_;
};

class NetworkRulesBuilder {
 public:
  static constexpr std::size_t kListCount = 8;
  // The removeparam list: never optimised (its rules are told apart by
  // their parameter, which fusion would lose).
  static constexpr std::size_t kRemoveParamList = 4;
  static constexpr std::size_t kBadfilterCapacity = 1024;

  // `optimize` applies to every list but the removeparam list.
  explicit NetworkRulesBuilder(bool optimize);

  // Files `filter` in list `list`:
  // 1. Its tokens and their kind come from NetworkFilter::get_tokens.
  // 2. It is dropped when it has only bare-suffix "to" entries and no token
  //    or "domain" hash to index it by, or when it has no token, no kept
  //    "to" entry but excluded ones.
  // 3. Plain token-less rules (no domain lists, no host anchor, no redirect
  //    or csp) are held for the optimizer when the list optimises.
  // 4. Otherwise it is written now and filed: under each target-domain or
  //    source-domain hash, or under its least used token, or under key 0
  //    when it has none (a key every request looks up).
  // Keys are the low 32 bits of the 64-bit hashes.
  // REQUIRES: list < kListCount (anything else ends the process).
  void add_filter_internal(NetworkFilter&& filter, std::uint32_t source_index,
                           std::uint32_t line_index, std::size_t list, EngineFlatBuilder& builder);

  // Cancels every rule with this identity (the get_id of a "badfilter"
  // rule), in every list, whenever it was or will be added.
  void add_badfilter_id(std::uint64_t id) { badfilter_ids_.insert(id); }

  // Writes the eight lists, in list order, and the vector of their offsets
  // (fb::Engine.network_rules). For each list: the held rules, cancelled
  // ones removed, go through the optimizer and are filed under their token;
  // cancelled rules leave the maps (a cancelled rule already written stays
  // in the buffer, unreachable); then the maps are written, each sorted by
  // key with equal keys in filing order. Consumes the builder.
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilterList>>> serialize(
      EngineFlatBuilder& builder) &&;

  const NetworkFilterListBuilder& list(std::size_t number) const { return lists_.at(number); }

 private:
  std::vector<NetworkFilterListBuilder> lists_;
  std::unordered_set<std::uint64_t> badfilter_ids_;
};

}  // namespace tirn
