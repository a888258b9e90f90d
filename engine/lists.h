// Filter lists held as text, their header, and what each line of a list is.
//
// A `FilterSet` owns the text of every list added to it and parses nothing
// but each list's header until an engine is built from it or it is
// converted to content rules. `lists::parse_filter` classifies one line
// (comment, header, hosts-file entry, network rule or cosmetic rule) and
// hands it to the matching rule parser.
//
// Lifetime: a parsed NetworkFilter keeps views into its line, so the text
// given to `parse_filter`/`parse_filters` must outlive the rules they return
// (a FilterSet's texts do, for as long as the set is neither changed nor
// destroyed). Everything here is a pure function or a plain value and may be
// used from any thread, one thread per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/content_blocking.h"
#include "engine/filters/cosmetic.h"
#include "engine/filters/network.h"
#include "engine/parse_options.h"
#include "engine/utils/expected.h"

namespace tirn {

// A list's refresh interval: 1 to 14 days, or 1 to 336 hours.
struct ExpiresInterval {
  enum class Unit : std::uint8_t { kDays, kHours };

  Unit unit = Unit::kDays;
  std::uint16_t amount = 1;

  // "<amount> <unit>[ <anything>]" with unit "day", "days", "hour" or
  // "hours" (lower case), amount plain decimal digits (leading zeros fine,
  // no sign) within range; anything else gives nullopt.
  static std::optional<ExpiresInterval> try_from(std::string_view text);

  friend bool operator==(const ExpiresInterval&, const ExpiresInterval&) = default;
};

// What a list's header says; every field absent unless a header line set it.
struct FilterListMetadata {
  std::optional<std::string> title;
  std::optional<std::string> homepage;
  std::optional<ExpiresInterval> expires;
  std::optional<std::string> redirect;

  friend bool operator==(const FilterListMetadata&, const FilterListMetadata&) = default;
};

// One list held by a FilterSet.
struct ListSource {
  std::string text;
  FilterListMetadata metadata;
  ParseOptions options;
};

// What one line gave: a network rule or a cosmetic rule.
using ParsedLine = std::variant<NetworkFilter, CosmeticFilter>;

// Why a line gave no rule.
struct FilterParseError {
  enum class Kind : std::uint8_t {
    kNetwork,      // the network parser refused it: see `network`
    kCosmetic,     // the cosmetic parser refused it: see `cosmetic`
    kUnsupported,  // a comment, a header, or a kind of line not parsed
    kEmpty,        // nothing but white space
  };

  Kind kind = Kind::kUnsupported;
  NetworkFilterError network = NetworkFilterError::kBadHostsLine;     // only for kNetwork
  CosmeticFilterError cosmetic = CosmeticFilterError::kMissingMarker;  // only for kCosmetic

  static FilterParseError unsupported() { return {Kind::kUnsupported}; }
  static FilterParseError empty() { return {Kind::kEmpty}; }
  static FilterParseError from(NetworkFilterError error) {
    return {Kind::kNetwork, error, CosmeticFilterError::kMissingMarker};
  }
  static FilterParseError from(CosmeticFilterError error) {
    return {Kind::kCosmetic, NetworkFilterError::kBadHostsLine, error};
  }

  friend bool operator==(const FilterParseError&, const FilterParseError&) = default;
};

// The lists an engine is built from, in the order added.
//
// With `debug` on, rules keep their raw text and source position and the
// engine records rejected lines; the content-rule conversion requires it.
// Adding a list may move the texts of the lists added before, so parse only
// once the set is complete.
struct FilterSet {
  std::vector<ListSource> lists;
  bool debug = false;

  FilterSet() = default;
  explicit FilterSet(bool debug_mode) : debug(debug_mode) {}

  // Appends the list and returns its header (all absent for hosts files)
  // with the list's 0-based position. Parses no rule.
  std::pair<FilterListMetadata, std::size_t> add_filter_list(std::string text,
                                                             ParseOptions options = {});

  // The content rules of every list: all blocking and hiding rules, then the
  // network exceptions, then, when any network rule converted, the rule
  // that keeps first-party documents loading. Rules the format cannot
  // express are skipped; BAD_FILTER rules cancel their twins across lists.
  // nullopt when `debug` is off: only debug mode keeps each rule's text.
  // Leaves the set empty.
  std::optional<ContentBlockingConversion> into_content_blocking();
};

namespace lists {

// The lines of `text`: split at LF, a CR before each LF dropped. A final LF
// ends the last line and adds no empty one; "" has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The header of a list, read from at most its first 1024 bytes.
FilterListMetadata read_list_metadata(std::string_view text);

// Classifies one line (trimming it of Unicode white space first) and parses
// it as the list's options say.
Expected<ParsedLine, FilterParseError> parse_filter(std::string_view line, bool debug,
                                                    const ParseOptions& options);

// The rules of a whole list, each kind in line order; lines that give an
// error are skipped.
struct ParsedRules {
  std::vector<NetworkFilter> network;
  std::vector<CosmeticFilter> cosmetic;
};
ParsedRules parse_filters(std::string_view text, bool debug, const ParseOptions& options);

}  // namespace lists
}  // namespace tirn
