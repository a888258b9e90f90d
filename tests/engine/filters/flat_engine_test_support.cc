/*
 * Turns short rule texts into finished engine buffers and reads single maps, rules and patterns
 * back out of them. Parsed rules go into a NetworkRulesBuilder, which finish_memory serializes
 * together with empty cosmetic tables and the source records; the memory is then wrapped in a
 * FilterDataContext or copied out as bytes. One EngineFlatBuilder is shared by all steps from the
 * first rule to the finish. An inline rule that does not parse, or a buffer that cannot be
 * finished, records a test failure and aborts the process.
 */
#include "tests/engine/filters/flat_engine_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

#include "engine/filters/fb_network_builder.h"
#include "engine/filters/network.h"
#include "engine/flatbuffers/containers/flat_set.h"
#include "engine/flatbuffers/containers/hash_index.h"
#include "engine/lists.h"
#include "engine/network_engine.h"
#include "engine/utils/seahash.h"

namespace tirn::testing {

namespace {

// Moves from both builders, so the caller adds all its rules first and uses neither builder
// afterwards. The three parts are written before finish because finish takes their offsets.
VerifiedFlatbufferMemory finish_memory(EngineFlatBuilder& builder, NetworkRulesBuilder& network,
                                       std::size_t sources_count, std::int32_t rule_count, bool debug) {
  const auto network_rules = std::move(network).serialize(builder);
  const auto cosmetic = write_empty_cosmetic_filters(builder);
  std::vector<flatbuffers::Offset<fb::SourceInfo>> sources;
  // Each record gets the same count: build_memory passes the number of its lines, badfilter lines
  // included, for its single source, and the list texts pass 0.
  for (std::size_t i = 0; i < sources_count; ++i) {
    fb::SourceInfoArgs source;
    source.network_filter_count = rule_count;
    sources.push_back(fb::create(builder, source));
  }
  const auto source_info = flat_serialize(builder, sources);
  auto finished = std::move(builder).finish(network_rules, cosmetic, source_info, debug);
  // ADD_FAILURE records the message but lets execution continue, so the abort is what keeps
  // std::get below from being reached without memory.
  if (auto* error = std::get_if<FlatBufferError>(&finished)) {
    ADD_FAILURE() << error->message();
    std::abort();
  }
  return std::move(std::get<VerifiedFlatbufferMemory>(finished));
}

VerifiedFlatbufferMemory build_memory(std::span<const ListedRule> rules, BuildOptions options) {
  EngineFlatBuilder builder;
  NetworkRulesBuilder network(options.optimize);
  std::uint32_t line_index = 0;
  for (const ListedRule& rule : rules) {
    auto parsed = NetworkFilter::parse(rule.line, options.debug);
    if (!parsed) {
      ADD_FAILURE() << "rule does not parse: " << rule.line;
      std::abort();
    }
    // A cancelling line contributes just its id. The badfilter option is left out of the id, so
    // "ad$image,badfilter" has the id of "ad$image", the rule it names.
    if (parsed->is_badfilter()) {
      network.add_badfilter_id(parsed->get_id());
    } else {
      const std::uint32_t none = NetworkFilterDebugData::kNone;
      network.add_filter_internal(std::move(*parsed), options.debug ? 0 : none,
                                  options.debug ? line_index : none, rule.list, builder);
    }
    // Counts cancelling lines too, so a debug index stays the position in rules.
    ++line_index;
  }
  return finish_memory(builder, network, 1, static_cast<std::int32_t>(rules.size()), options.debug);
}

}  // namespace

std::shared_ptr<const FilterDataContext> build_network_engine(std::span<const ListedRule> rules,
                                                              BuildOptions options) {
  return FilterDataContext::create(build_memory(rules, options));
}

std::shared_ptr<const FilterDataContext> build_network_engine(
    std::initializer_list<std::string_view> lines, std::size_t list, BuildOptions options) {
  std::vector<ListedRule> rules;
  for (std::string_view line : lines) rules.push_back({line, list});
  return build_network_engine(rules, options);
}

// Unlike build_memory, this skips lines that give no filter and filters that are not network
// rules, without a test failure.
std::shared_ptr<const FilterDataContext> build_network_engine_from_lists(
    std::span<const std::string> texts, BuildOptions options) {
  EngineFlatBuilder builder;
  NetworkRulesBuilder network(options.optimize);
  for (std::size_t source = 0; source < texts.size(); ++source) {
    const auto lines = lists::split_lines(texts[source]);
    // The index runs over all lines, skipped ones included: a rule after one comment line has line
    // index 1.
    for (std::size_t line = 0; line < lines.size(); ++line) {
      auto parsed = lists::parse_filter(lines[line], options.debug, {});
      if (!parsed) continue;
      auto* rule = std::get_if<NetworkFilter>(&*parsed);
      if (rule == nullptr) continue;
      NetworkFilterDebugData debug;
      if (options.debug) {
        debug = {static_cast<std::uint32_t>(source), static_cast<std::uint32_t>(line)};
      }
      route_network_filter(network, std::move(*rule), debug.source_index, debug.line_index, builder);
    }
  }
  return FilterDataContext::create(finish_memory(builder, network, texts.size(), 0, options.debug));
}

// The bytes are copied because memory is a local that ends with the call.
std::vector<std::uint8_t> network_engine_bytes(std::span<const ListedRule> rules,
                                               BuildOptions options) {
  const VerifiedFlatbufferMemory memory = build_memory(rules, options);
  return {memory.data().begin(), memory.data().end()};
}

std::uint32_t key(std::string_view text) { return static_cast<std::uint32_t>(seahash(text)); }

// The switch has no default, so a compiler can warn about an unhandled MapKind; the target-domain
// map is returned after it, which also gives the function a return on every path.
NetworkMap network_map(const FilterDataContext& context, std::size_t list, MapKind kind) {
  const fb::NetworkFilterList* table = context.root()->network_rules()->Get(list);
  switch (kind) {
    case MapKind::kTokens:
      return {table->filter_map_index(), table->filter_map_values()};
    case MapKind::kSourceDomains:
      return {table->opt_domains_map_index(), table->opt_domains_map_values()};
    case MapKind::kTargetDomains:
      break;
  }
  return {table->opt_to_domains_map_index(), table->opt_to_domains_map_values()};
}

// The pointer leads into the context's buffer and is valid only while the context lives.
const fb::NetworkFilter* first_under(const FilterDataContext& context, std::size_t list, MapKind kind,
                                     std::uint32_t key) {
  const auto rules = network_map(context, list, kind).get(key);
  return rules.empty() ? nullptr : *rules.begin();
}

// A single pattern takes precedence over the list; with neither field present the result is empty.
std::vector<std::string> patterns_of(const fb::NetworkFilter& rule) {
  std::vector<std::string> patterns;
  if (rule.pattern() != nullptr) {
    patterns.push_back(rule.pattern()->str());
  } else if (rule.patterns() != nullptr) {
    for (const flatbuffers::String* text : *rule.patterns()) patterns.push_back(text->str());
  }
  return patterns;
}

// A rule without a raw line still adds an entry, so the result has as many entries as there are
// rules under the key.
std::vector<std::string> raw_lines_under(const FilterDataContext& context, std::size_t list,
                                         MapKind kind, std::uint32_t key) {
  std::vector<std::string> lines;
  for (const fb::NetworkFilter* rule : network_map(context, list, kind).get(key)) {
    lines.push_back(rule->raw_line() != nullptr ? rule->raw_line()->str() : std::string("<none>"));
  }
  return lines;
}

}  // namespace tirn::testing
