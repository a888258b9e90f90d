/*
 * Rules pass through here twice. While lists are read, a rule is dropped, held back in parsed
 * form, or written at once as a table whose offset goes into a map together with the rule's
 * identity. At serialization the held rules are fused and written too, cancelled identities leave
 * the maps, and the maps become vectors that the list tables refer to. Token choice depends on the
 * usage counts left by earlier rules, so changing the order of calls changes the result.
 */
#include "engine/filters/fb_network_builder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>

#include "engine/filters/flat.h"
#include "engine/filters/optimizer.h"

namespace tirn {

namespace {

using Mask = NetworkFilterMask;
using Features = NetworkFilterFeaturesMask;

// Distinct hashes may share a key: 0x100000005 and 0x5 both give 5. A map hit therefore yields a
// candidate rule, not proof that the domain or token is equal.
constexpr std::uint32_t key_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }

// Tests presence, not content: a list that is present but empty counts as a domain list.
bool has_domain_lists(const NetworkFilter& filter) {
  return filter.opt_domains || filter.opt_not_domains || filter.opt_to_domains ||
         filter.opt_not_to_domains;
}

// A domain list as sorted unique positions in the unique domain table; a
// null offset for an absent list.
fb::U32sOffset write_domain_positions(EngineFlatBuilder& builder,
                                      const std::optional<std::vector<std::uint64_t>>& hashes,
                                      std::vector<std::uint32_t>& scratch) {
  // A list that is present but empty passes this test and is written as an empty vector, so it
  // stays distinct from an absent one.
  if (!hashes) return 0;
  scratch.clear();
  for (const std::uint64_t hash : *hashes) {
    scratch.push_back(builder.get_or_insert_unique_domain_hash(hash));
  }
  // Positions follow the table's order, not that of the hashes, so sorting has to wait until all
  // are known. Positions 7, 2, 7 become 2, 7.
  std::sort(scratch.begin(), scratch.end());
  scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
  return builder.create_vector(std::span<const std::uint32_t>(scratch));
}

fb::StringOffset write_optional_text(EngineFlatBuilder& builder,
                                     const std::optional<FilterText>& text) {
  if (!text) return 0;
  return builder.create_string(text->view());
}

}  // namespace

// Flatbuffers forbids starting a string or vector while a table is open. Every child is therefore
// created first and its offset kept in `args`; the table itself comes last.
flatbuffers::Offset<fb::NetworkFilter> write_network_filter(EngineFlatBuilder& builder,
                                                            const NetworkFilter& filter,
                                                            NetworkFilterDebugData debug) {
  fb::NetworkFilterArgs args;
  args.mask = filter.mask.bits;

  std::vector<std::uint32_t> scratch;
  args.opt_domains = write_domain_positions(builder, filter.opt_domains, scratch);
  args.opt_not_domains = write_domain_positions(builder, filter.opt_not_domains, scratch);
  args.opt_to_domains = write_domain_positions(builder, filter.opt_to_domains, scratch);
  args.opt_not_to_domains = write_domain_positions(builder, filter.opt_not_to_domains, scratch);

  const std::vector<FilterText>& texts = filter.pattern.texts();
  // An any-of pattern with a single text takes the same form as a simple one. An any-of pattern
  // without texts matches neither branch and leaves both fields unset.
  if (filter.pattern.is_simple() || (filter.pattern.is_any_of() && texts.size() == 1)) {
    args.pattern = builder.create_string(texts.front().view());
  } else if (filter.pattern.is_any_of() && texts.size() >= 2) {
    std::vector<std::string_view> views;
    views.reserve(texts.size());
    for (const FilterText& text : texts) views.push_back(text.view());
    args.patterns = builder.create_string_vector(views);
  }

  args.modifier_option = write_optional_text(builder, filter.modifier_option);
  args.hostname = write_optional_text(builder, filter.hostname);
  args.tag = write_optional_text(builder, filter.tag);
  args.raw_line = write_optional_text(builder, filter.raw_line);
  args.source_index = debug.source_index;
  args.line_index = debug.line_index;
  return fb::create(builder, args);
}

NetworkFilterListBuilder::NetworkFilterListBuilder(bool optimize) : optimize_(optimize) {}

void NetworkFilterListBuilder::add_filter(NetworkFilter&& filter, NetworkFilterDebugData debug,
                                          EngineFlatBuilder& builder) {
  // Fills `token_buffer_`, which the switch below reads. Nothing in between may reuse the buffer,
  // and the call must come before `filter` is moved from.
  const TokenKind kind = filter.get_tokens(token_buffer_);

  // Rules nothing could index them by, whose "to" list alone would file
  // them under bare suffixes (every ".com" request) or under excluded
  // domains only: not kept.
  if (filter.to_suffixes_only && (kind == TokenKind::kNoTokens || kind == TokenKind::kTargetDomains)) {
    return;
  }
  if (kind == TokenKind::kNoTokens && !filter.opt_to_domains && filter.opt_not_to_domains) return;

  const std::uint64_t id = filter.get_id();

  // A rule that passes this test is kept as a parsed rule, without its debug data, and no table is
  // written for it yet.
  if (optimize_ && !has_domain_lists(filter) && !filter.mask.contains(Mask::kIsHostnameAnchor) &&
      !filter.features.intersects(Features::kHasRedirect | Features::kCsp) &&
      kind == TokenKind::kNoTokens) {
    // Counted now, although the rule reaches the map only in serialize(), so that later token
    // choices already see the load on key 0.
    token_selector_.record_usage(0);
    optimizable_[0].push_back(std::move(filter));
    return;
  }

  // One table serves all keys of the rule: with three source domains, three entries carry the same
  // offset and the same id.
  const NetworkFilterFlatEntry entry{write_network_filter(builder, filter, debug), id};
  switch (kind) {
    case TokenKind::kTargetDomains:
      for (const std::uint64_t hash : token_buffer_) opt_to_domains_map_.insert(key_of(hash), entry);
      break;
    case TokenKind::kSourceDomains:
      for (const std::uint64_t hash : token_buffer_) opt_domains_map_.insert(key_of(hash), entry);
      break;
    case TokenKind::kTokens: {
      // Picks by the counts so far, then raises the count of the chosen token, so rules sharing a
      // common token spread over their rarer ones. Entries filed by domain leave these counts
      // alone.
      const std::uint32_t key = key_of(token_selector_.select_least_used_token(token_buffer_));
      token_selector_.record_usage(key);
      filter_map_.insert(key, entry);
      break;
    }
    case TokenKind::kNoTokens:
      token_selector_.record_usage(0);
      filter_map_.insert(0, entry);
      break;
  }
}

// The order matters: held rules are fused and filed first, then cancelled entries are removed,
// then the maps are finished, which consumes them. The list table comes last because it needs the
// offsets of the finished vectors.
flatbuffers::Offset<fb::NetworkFilterList> NetworkFilterListBuilder::serialize(
    EngineFlatBuilder& builder, const std::unordered_set<std::uint64_t>& cancelled) && {
  const auto is_cancelled = [&](std::uint64_t id) { return cancelled.contains(id); };

  for (auto& [token, rules] : optimizable_) {
    // Cancelled rules must go before fusion. Afterwards their pattern could be part of a merged
    // rule whose own id no longer matches the cancelled one.
    std::erase_if(rules, [&](const NetworkFilter& rule) { return is_cancelled(rule.get_id()); });
    for (const NetworkFilter& rule : optimizer::optimize(std::move(rules))) {
      // The optimizer's output has no single origin.
      filter_map_.insert(token, {write_network_filter(builder, rule, {}), rule.get_id()});
    }
  }
  optimizable_.clear();

  const auto entry_cancelled = [&](const NetworkFilterFlatEntry& entry) { return is_cancelled(entry.id); };
  // A rule filed under several domains has its id on every entry, so one cancelled id clears all
  // of them.
  filter_map_.remove_if(entry_cancelled);
  opt_domains_map_.remove_if(entry_cancelled);
  opt_to_domains_map_.remove_if(entry_cancelled);

  const auto filters = std::move(filter_map_).finish(builder);
  const auto domains = std::move(opt_domains_map_).finish(builder);
  const auto to_domains = std::move(opt_to_domains_map_).finish(builder);

  fb::NetworkFilterListArgs args;
  args.filter_map_index = filters.index;
  args.filter_map_values = filters.values;
  args.opt_domains_map_index = domains.index;
  args.opt_domains_map_values = domains.values;
  args.opt_to_domains_map_index = to_domains.index;
  args.opt_to_domains_map_values = to_domains.values;
  return fb::create(builder, args);
}

NetworkRulesBuilder::NetworkRulesBuilder(bool optimize) {
  lists_.reserve(kListCount);
  // With `optimize` true, lists 0 to 3 and 5 to 7 hold rules back, while list 4 writes each kept
  // rule on arrival.
  for (std::size_t number = 0; number < kListCount; ++number) {
    lists_.emplace_back(optimize && number != kRemoveParamList);
  }
  badfilter_ids_.reserve(kBadfilterCapacity);
}

void NetworkRulesBuilder::add_filter_internal(NetworkFilter&& filter, std::uint32_t source_index,
                                              std::uint32_t line_index, std::size_t list,
                                              EngineFlatBuilder& builder) {
  // The router only produces list numbers below kListCount.
  if (list >= kListCount) std::abort();
  lists_[list].add_filter(std::move(filter), {source_index, line_index}, builder);
}

// Lists are serialized one after another into the shared builder, all against the same cancelled
// ids. The vector of offsets can be created only when the last list table is finished.
flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilterList>>>
NetworkRulesBuilder::serialize(EngineFlatBuilder& builder) && {
  std::vector<flatbuffers::Offset<fb::NetworkFilterList>> lists;
  lists.reserve(kListCount);
  for (NetworkFilterListBuilder& list : lists_) {
    lists.push_back(std::move(list).serialize(builder, badfilter_ids_));
  }
  lists_.clear();
  return builder.create_vector(std::span<const flatbuffers::Offset<fb::NetworkFilterList>>(lists));
}

}  // namespace tirn
