/*
 * Builds a network blocker from a set of filter lists and answers requests with it. Each line is
 * parsed, and a network rule is filed into the builder's rule lists according to its features;
 * cosmetic rules are only counted, and their part of the buffer is written empty. Counts and
 * header texts go in as one record per list. The finished buffer becomes a shared context, from
 * which the blocker is made. The checks are const and hand a parsed request to that blocker.
 */
#include "engine/network_engine.h"

#include <limits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_multimap.h"
#include "engine/flatbuffers/containers/flat_set.h"
#include "engine/flatbuffers/containers/hash_index.h"

namespace tirn {

namespace {

using Mask = NetworkFilterMask;
using Features = NetworkFilterFeaturesMask;

std::size_t list_number(NetworkListId id) { return static_cast<std::size_t>(id); }

// Saturates at 2147483647 instead of wrapping to a negative number, as the buffer's count fields
// are signed 32-bit.
std::int32_t count_field(std::size_t count) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(count, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

// Files one rule by the first property that matches, so the order of the tests is the precedence:
// an important exception goes to the exceptions, and a tagged important rule to the important
// list. A rule with a redirect can end up in two lists.
void route_network_filter(NetworkRulesBuilder& rules, NetworkFilter&& filter, std::uint32_t source_index,
                          std::uint32_t line_index, EngineFlatBuilder& builder) {
  // Only the id is kept. The rule itself enters no list and so can never match a request.
  if (filter.is_badfilter()) {
    rules.add_badfilter_id(filter.get_id());
    return;
  }
  const bool redirect = filter.features.contains(Features::kHasRedirect);
  if (redirect) {
    // A clone is stored because the original may still be moved into a second list at the end.
    rules.add_filter_internal(filter.clone(), source_index, line_index,
                              list_number(NetworkListId::kRedirects), builder);
  }
  NetworkListId list;
  if (filter.features.contains(Features::kCsp)) {
    list = NetworkListId::kCsp;
  } else if (filter.features.contains(Features::kRemoveparam)) {
    list = NetworkListId::kRemoveParam;
  } else if (filter.features.contains(Features::kGenericHide)) {
    list = NetworkListId::kGenericHide;
  } else if (filter.mask.contains(Mask::kIsException)) {
    list = NetworkListId::kExceptions;
  } else if (filter.mask.contains(Mask::kIsImportant)) {
    // Reached only by rules that none of the tests above claimed. An important redirect rule has
    // therefore been filed as important already, with or without kRedirectAlsoBlocks.
    list = NetworkListId::kImportant;
  } else if (redirect && !filter.features.contains(Features::kRedirectAlsoBlocks)) {
    return;  // a redirect-only rule lives in the redirect list alone
  } else if (redirect || !filter.tag) {
    // A blocking redirect rule comes here even when it has a tag; kTagged receives only tagged
    // rules without a redirect.
    list = NetworkListId::kFilters;
  } else {
    list = NetworkListId::kTagged;
  }
  rules.add_filter_internal(std::move(filter), source_index, line_index, list_number(list), builder);
}

// Fills every index and value vector instead of leaving the fields out. The vectors are all
// created before the table that refers to them, since FlatBuffers objects cannot be nested while
// being built.
flatbuffers::Offset<fb::CosmeticFilters> write_empty_cosmetic_filters(FlatBuilder& builder) {
  fb::CosmeticFiltersArgs args;
  args.simple_class_rules = flat_serialize(builder, HashSetBuilder());
  args.simple_id_rules = flat_serialize(builder, HashSetBuilder());
  args.misc_generic_selectors = flat_serialize(builder, std::unordered_set<std::string>());
  // An empty hash map still has its four initial slots, so this writes four empty keys and four
  // tables with empty lists, not vectors of length zero.
  const HashMapOffsets complex_class = finish_hash_map(HashMapBuilder(), builder);
  args.complex_class_rules_index = complex_class.keys;
  args.complex_class_rules_values = complex_class.values;
  const HashMapOffsets complex_id = finish_hash_map(HashMapBuilder(), builder);
  args.complex_id_rules_index = complex_id.keys;
  args.complex_id_rules_values = complex_id.values;
  const auto hide = FlatMultiMapBuilder<std::uint64_t, fb::StringOffset>().finish(builder);
  args.hostname_hide_index = hide.index;
  args.hostname_hide_values = hide.values;
  const auto inject = FlatMultiMapBuilder<std::uint64_t, fb::StringOffset>().finish(builder);
  args.hostname_inject_script_index = inject.index;
  args.hostname_inject_script_values = inject.values;
  const std::vector<std::uint64_t> no_keys;
  const std::vector<flatbuffers::Offset<fb::HostnameSpecificRules>> no_values;
  args.hostname_index = builder.create_vector(std::span<const std::uint64_t>(no_keys));
  args.hostname_values =
      builder.create_vector(std::span<const flatbuffers::Offset<fb::HostnameSpecificRules>>(no_values));
  return fb::create(builder, args);
}

NetworkEngine::NetworkEngine(std::shared_ptr<const FilterDataContext> context, Blocker blocker,
                             ResourceStorage resources, std::vector<NetworkListCounts> counts)
    : context_(std::move(context)),
      blocker_(std::move(blocker)),
      resources_(std::move(resources)),
      counts_(std::move(counts)) {}

Expected<NetworkEngine, FlatBufferError> NetworkEngine::from_filter_set(
    FilterSet set, NetworkEngineOptions options, ResourceStorage resources,
    const MonotonicClock& clock, RegexDiscardPolicy policy) {
  // The parsed rules view into the list texts, which live here until the
  // buffer is written.
  const std::vector<ListSource> sources = std::move(set.lists);
  const bool debug = set.debug;

  EngineFlatBuilder builder;
  NetworkRulesBuilder rules(options.optimize);
  std::vector<NetworkListCounts> counts;
  std::vector<flatbuffers::Offset<fb::SourceInfo>> source_records;
  counts.reserve(sources.size());

  for (std::size_t index = 0; index < sources.size(); ++index) {
    const ListSource& source = sources[index];
    NetworkListCounts count;
    std::vector<std::string_view> rejected_lines;
    // Blank lines are included, so `line` below is the true 0-based line number.
    const std::vector<std::string_view> lines = lists::split_lines(source.text);
    for (std::size_t line = 0; line < lines.size(); ++line) {
      auto parsed = lists::parse_filter(lines[line], debug, source.options);
      if (!parsed) {
        // Blank lines and comments give an error as well, so this counts every line that produced
        // no rule, not just malformed ones.
        ++count.rejected;
        if (debug) rejected_lines.push_back(lines[line]);
        continue;
      }
      if (auto* network = std::get_if<NetworkFilter>(&*parsed)) {
        ++count.network;
        // Outside debug mode no position is recorded, and both indexes carry this marker instead.
        const std::uint32_t none = NetworkFilterDebugData::kNone;
        route_network_filter(rules, std::move(*network), debug ? static_cast<std::uint32_t>(index) : none,
                             debug ? static_cast<std::uint32_t>(line) : none, builder);
      } else {
        ++count.cosmetic;
      }
    }
    fb::SourceInfoArgs info;
    // Strings have to be in the buffer before the record's table is started. A missing title or
    // homepage leaves its offset null, which omits the field.
    if (source.metadata.title) info.title = builder.create_string(*source.metadata.title);
    if (source.metadata.homepage) info.homepage = builder.create_string(*source.metadata.homepage);
    info.network_filter_count = count_field(count.network);
    info.cosmetic_filter_count = count_field(count.cosmetic);
    info.unsupported_count = count_field(count.rejected);
    if (debug && !rejected_lines.empty()) info.unsupported_lines = builder.create_string_vector(rejected_lines);
    source_records.push_back(fb::create(builder, info));
    counts.push_back(count);
  }

  // Comes after the loop over all lists, when the ids of BAD_FILTER rules from every list have
  // been added.
  const auto network_rules = std::move(rules).serialize(builder);
  const auto cosmetic = write_empty_cosmetic_filters(builder);
  const auto source_info = flat_serialize(builder, source_records);
  auto finished = std::move(builder).finish(network_rules, cosmetic, source_info, debug);
  if (auto* error = std::get_if<FlatBufferError>(&finished)) return *error;

  auto context = FilterDataContext::create(std::move(std::get<VerifiedFlatbufferMemory>(finished)));
  // Must precede the return, which moves `context` into the engine.
  Blocker blocker = Blocker::from_context(context, clock, policy);
  return NetworkEngine(std::move(context), std::move(blocker), std::move(resources), std::move(counts));
}

BlockerResult NetworkEngine::check_network_request(const Request& request) const {
  return blocker_.check_parameterised(request, resources_);
}

Expected<BlockerResult, RequestError> NetworkEngine::check(std::string_view url,
                                                           std::string_view source_url,
                                                           std::string_view request_type,
                                                           std::string_view method) const {
  auto request = Request::create(url, source_url, request_type, method);
  // Input that forms no valid request is returned as an error, so callers can tell it from a
  // request that matched nothing.
  if (!request) return request.error();
  return check_network_request(*request);
}

bool NetworkEngine::check_generic_hide(std::string_view page_url) const {
  // The page serves as its own source, which makes this a first-party document request.
  const auto request = Request::create(page_url, page_url, RequestType::kDocument, RequestMethod::kGet);
  // A page URL that does not parse gives false, the same answer as when no rule applies.
  return request && blocker_.check_generic_hide(*request);
}

}  // namespace tirn
