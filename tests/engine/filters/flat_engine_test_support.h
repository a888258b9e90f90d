// Test helpers: finished engine buffers from a few inline rule lines, with
// empty cosmetic tables, for reading back what the network list builder
// filed where.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/filters/fb_builder.h"
#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_multimap.h"

namespace tirn::testing {

// One rule line and the number of the list it goes to (5: the plain
// blocking list, 4: removeparam, ...).
struct ListedRule {
  std::string_view line;
  std::size_t list = 5;
};

struct BuildOptions {
  bool optimize = true;
  bool debug = false;
};

// Parses every line (each must parse; "$badfilter" lines cancel instead of
// being filed) and builds a whole engine buffer with one source record.
std::shared_ptr<const FilterDataContext> build_network_engine(std::span<const ListedRule> rules,
                                                              BuildOptions options = {});
// The same, every line into `list`.
std::shared_ptr<const FilterDataContext> build_network_engine(
    std::initializer_list<std::string_view> lines, std::size_t list = 5, BuildOptions options = {});

// Builds the network rules of whole list texts (parsed as the engine
// does, routed to their lists as the engine does) into an engine buffer.
std::shared_ptr<const FilterDataContext> build_network_engine_from_lists(
    std::span<const std::string> texts, BuildOptions options = {});

// The bytes of such a build, for comparisons.
std::vector<std::uint8_t> network_engine_bytes(std::span<const ListedRule> rules,
                                               BuildOptions options = {});

// The low 32 bits of the SeaHash of `text`: the key of a token or domain.
std::uint32_t key(std::string_view text);

using NetworkMap = FlatMultiMapView<std::uint32_t, fb::NetworkFilter>;
enum class MapKind { kTokens, kSourceDomains, kTargetDomains };

// One of the three maps of list `list`.
NetworkMap network_map(const FilterDataContext& context, std::size_t list, MapKind kind);

// The first rule filed under `key` in one map, or null.
const fb::NetworkFilter* first_under(const FilterDataContext& context, std::size_t list, MapKind kind,
                                     std::uint32_t key);

// The patterns of a rule table ("pattern", or every text of "patterns").
std::vector<std::string> patterns_of(const fb::NetworkFilter& rule);

// The raw lines of the rules filed under `key` in one map, in stored order
// (needs a debug build).
std::vector<std::string> raw_lines_under(const FilterDataContext& context, std::size_t list,
                                         MapKind kind, std::uint32_t key);

}  // namespace tirn::testing
