// The core's facade over one filter engine, and the value types it answers
// with. A TirnEngine is built once from the built-in filter list (plus an
// optional extra list) and never changes afterwards apart from the engine's
// internal caches, so it must be used by one thread at a time. The static
// conversion touches no engine and may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/cosmetic_json.h"
#include "core/src/engine_adapter.h"
#include "engine/utils/expected.h"

namespace tirn {

// Source page of every host check: a host of the core's own, so each host
// asked about is third party to it.
inline constexpr std::string_view kDnsCheckSourceUrl = "https://tirn.local/";

// The host to look up for a host-name check, or nullopt when the name is
// never blocked: white space trimmed from both ends, trailing dots removed;
// an empty name or a single label gives nullopt.
std::optional<std::string_view> dns_lookup_host(std::string_view host);

class TirnEngine {
 public:
  // Builds from the built-in list, plus `extra_rules` as a second list,
  // untrimmed, when it is present and not blank.
  static TirnEngine create(std::optional<std::string_view> extra_rules);

  NetworkCheckResult check_network_request(std::string_view url, std::string_view source_url,
                                           std::string_view request_type);
  bool should_block_dns_domain(std::string_view host);
  CosmeticResult cosmetic_resources(std::string_view url);
  // write_cosmetic_json(cosmetic_resources(url)), byte for byte, written
  // without building the result (CosmeticJsonWriter): straight into the
  // block returned. Null where write_cosmetic_json gives nullopt. The text
  // never holds a NUL byte (a NUL in a text is written escaped).
  MallocText cosmetic_resources_text(std::string_view url);

  // Converts `filter_list`, or the built-in list when it is absent (a given
  // list replaces the built-in one), into the content-rule JSON array; the
  // error text on failure.
  static Expected<std::string, ConversionError> to_ios_content_blocking_json(
      std::optional<std::string_view> filter_list);

 private:
  explicit TirnEngine(EngineAdapter engine);

  EngineAdapter engine_;
  // The generic selectors kept written as JSON, and the page query's
  // working room.
  CosmeticJsonWriter json_writer_;
};

}  // namespace tirn
