#include "engine/network_filter_list.h"

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/filters/request_mask.h"
#include "engine/request.h"

namespace tirn {

namespace {

bool tag_applies(const FlatNetworkFilter& filter, const TagSet& active_tags) {
  const std::optional<std::string_view> tag = filter.tag();
  if (!tag) return true;
  if (active_tags.empty()) return false;
  return active_tags.contains(*tag);
}

// Walks the rules of `map` under each of `hashes` (by their low 32 bits, in
// order); returns true as soon as `visit` does. The context's radix table
// of a large map narrows each key search; the presence filter of a small
// one skips most absent keys without a search.
// The rules of a crowded key are first put to their hints, which refuse
// most of them without opening their tables.
template <typename Visit>
bool walk(const NetworkFilterList::Map& map, const KeyLookupAids& aids, const Request& request,
          const MaskRequirement& requirement, const std::vector<std::uint64_t>& hashes, Visit& visit) {
  if (map.empty()) return false;
  const KeyPrefixIndex* index = aids.prefix_index;
  if (index != nullptr) {
    // The buckets of a large map lie far apart: ask for all of them at
    // once, so their cache misses overlap instead of coming one by one.
    const std::uint32_t* keys = map.keys().data();
    for (const std::uint64_t hash : hashes) {
      __builtin_prefetch(keys + index->bounds(static_cast<std::uint32_t>(hash)).first);
    }
  }
  for (const std::uint64_t hash : hashes) {
    const auto key = static_cast<std::uint32_t>(hash);
    if (aids.presence != nullptr && !aids.presence->may_contain(key)) continue;
    const auto range = index != nullptr ? map.get_within(key, index->bounds(key).first, index->bounds(key).second)
                                        : map.get(key);
    const CandidateHint* hints = aids.hints != nullptr && range.size() >= CandidateHints::kMinHintedRules
                                     ? aids.hints->for_key_at(range.begin().position())
                                     : nullptr;
    std::size_t i = 0;
    for (auto it = range.begin(); it != range.end(); ++it, ++i) {
      if (hints != nullptr && !hints[i].admits(requirement, request.pairs)) continue;
      if (visit(**it)) return true;
    }
  }
  return false;
}

}  // namespace

namespace {

KeyLookupAids aids_for(const FilterDataContext& context, std::size_t number, std::size_t kind,
                       const NetworkFilterList::Map& map) {
  return number != NetworkFilterList::kUnknownNumber ? context.lookup_aids(number, kind)
                                                     : context.lookup_aids(map.index_vector());
}

}  // namespace

NetworkFilterList::NetworkFilterList(const fb::NetworkFilterList& list, const FilterDataContext& context,
                                     std::size_t number)
    : context_(&context),
      tokens_(list.filter_map_index(), list.filter_map_values()),
      source_domains_(list.opt_domains_map_index(), list.opt_domains_map_values()),
      target_domains_(list.opt_to_domains_map_index(), list.opt_to_domains_map_values()),
      token_aids_(aids_for(context, number, 0, tokens_)),
      source_aids_(aids_for(context, number, 1, source_domains_)),
      target_aids_(aids_for(context, number, 2, target_domains_)),
      empty_(tokens_.empty() && source_domains_.empty() && target_domains_.empty()) {}

template <typename Found>
void NetworkFilterList::for_each_match(const Request& request, const TagSet& active_tags,
                                       RegexManager& regexes, Found&& found) const {
  if (is_empty()) return;
  const MaskRequirement requirement(request);
  auto visit = [&](const fb::NetworkFilter& table) {
    const FlatNetworkFilter filter(table, *context_);
    if (!filter.matches(request, requirement, regexes)) return false;
    if (!tag_applies(filter, active_tags)) return false;
    return found(filter);
  };
  if (request.source_hostname_hashes &&
      walk(source_domains_, source_aids_, request, requirement, *request.source_hostname_hashes, visit)) {
    return;
  }
  if (request.hostname_hashes &&
      walk(target_domains_, target_aids_, request, requirement, *request.hostname_hashes, visit)) {
    return;
  }
  walk(tokens_, token_aids_, request, requirement, request.tokens, visit);
}

std::optional<CheckResult> NetworkFilterList::check(const Request& request, const TagSet& active_tags,
                                                    RegexManager& regexes) const {
  std::optional<CheckResult> result;
  for_each_match(request, active_tags, regexes, [&](const FlatNetworkFilter& filter) {
    result = filter.to_check_result();
    return true;
  });
  return result;
}

std::vector<CheckResult> NetworkFilterList::check_all(const Request& request,
                                                      const TagSet& active_tags,
                                                      RegexManager& regexes) const {
  std::vector<CheckResult> results;
  for_each_match(request, active_tags, regexes, [&](const FlatNetworkFilter& filter) {
    results.push_back(filter.to_check_result());
    return false;
  });
  return results;
}

}  // namespace tirn
