// NetworkEngine: the network half of an engine, built from filter-list
// texts and answering requests end to end (address, source address, type,
// method -> BlockerResult). Tests, benchmarks and fuzzers use it; the full
// engine reuses its pieces: route_network_filter (which of the eight lists
// a parsed rule goes to), write_empty_cosmetic_filters, and the Blocker.
//
// Building: every line of every list is classified (lists::parse_filter
// with the list's options); network rules are routed and filed, cosmetic
// rules are counted and left out, and everything else is counted as
// rejected. Each list gets its source record (title, homepage, counts).
// The flat buffer is written once, the lists are released, and the Blocker
// reads the buffer from then on.
//
// What can be relied on: any bytes are safe input, both as list text and as
// request texts; a line that does not parse never stops a build. A built
// NetworkEngine is single-threaded like its Blocker (a concurrent second
// check is answered kBusy by the Blocker's try_ forms).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "engine/blocker.h"
#include "engine/filters/fb_builder.h"
#include "engine/filters/fb_network_builder.h"
#include "engine/filters/network.h"
#include "engine/flatbuffers/containers/flat_serialize.h"
#include "engine/lists.h"
#include "engine/regex_manager.h"
#include "engine/request.h"
#include "engine/resources/resource_storage.h"
#include "engine/utils/expected.h"

namespace tirn {

namespace fb {
struct CosmeticFilters;
}

class FilterDataContext;

// Files one parsed network rule, by the first test that applies:
//   badfilter        -> its identity cancels the equal rules (not stored);
//   redirect         -> a copy goes to Redirects, and the tests go on;
//   csp              -> Csp;
//   removeparam      -> RemoveParam;
//   generichide      -> GenericHide;
//   exception "@@"   -> Exceptions;
//   important        -> Important;
//   redirect only (redirect-rule) -> nowhere else;
//   redirect, or no tag -> Filters;
//   otherwise (tagged) -> Tagged.
// `source_index` and `line_index` are recorded in debug builds; pass
// NetworkFilterDebugData::kNone otherwise.
void route_network_filter(NetworkRulesBuilder& rules, NetworkFilter&& filter, std::uint32_t source_index,
                          std::uint32_t line_index, EngineFlatBuilder& builder);

// The cosmetic tables of an engine without cosmetic rules.
flatbuffers::Offset<fb::CosmeticFilters> write_empty_cosmetic_filters(FlatBuilder& builder);

struct NetworkEngineOptions {
  bool optimize = true;  // merge token-less plain rules (the engine's way)
};

// How many lines of one list went where.
struct NetworkListCounts {
  std::size_t network = 0;   // parsed network rules, badfilter included
  std::size_t cosmetic = 0;  // cosmetic rules (left out here)
  std::size_t rejected = 0;  // comments, headers, empty and refused lines
};

namespace testing {
struct NetworkEngineProbe;
}  // namespace testing

class NetworkEngine {
 public:
  // Builds from `set` (consumed; its `debug` flag keeps rule texts and
  // origins). Only a buffer past its 2 GiB limit fails.
  // REQUIRES: `clock` outlives the engine.
  static Expected<NetworkEngine, FlatBufferError> from_filter_set(
      FilterSet set, NetworkEngineOptions options = {}, ResourceStorage resources = {},
      const MonotonicClock& clock = MonotonicClock::steady(),
      RegexDiscardPolicy policy = RegexDiscardPolicy{});

  NetworkEngine(NetworkEngine&&) noexcept = default;
  NetworkEngine& operator=(NetworkEngine&&) noexcept = default;

  // The decision for a request, with no earlier match and no forced
  // exceptions.
  BlockerResult check_network_request(const Request& request) const;
  // The same from texts; kNoHost when the address gives no request.
  Expected<BlockerResult, RequestError> check(std::string_view url, std::string_view source_url,
                                              std::string_view request_type,
                                              std::string_view method = {}) const;
  // Whether a generichide exception applies to the page at `page_url`
  // (asked as a document request from the page itself, method GET); false
  // for an address that gives no request.
  bool check_generic_hide(std::string_view page_url) const;

  const Blocker& blocker() const { return blocker_; }
  // Per list, in the order of the set.
  const std::vector<NetworkListCounts>& counts() const { return counts_; }

 private:
  // Tests read the buffer and the resources (tests/engine/network_engine_support.h).
  friend struct testing::NetworkEngineProbe;

  NetworkEngine(std::shared_ptr<const FilterDataContext> context, Blocker blocker,
                ResourceStorage resources, std::vector<NetworkListCounts> counts);

  std::shared_ptr<const FilterDataContext> context_;
  Blocker blocker_;
  ResourceStorage resources_;
  std::vector<NetworkListCounts> counts_;
};

}  // namespace tirn
