// One parsed element-hiding or script-injection rule of a filter list.
//
// A cosmetic line is "<domains><marker><selector>": the domain part before
// the first '#', a marker ("##", "#@#", "#?#" or "#@?#") and the selector
// part. `CosmeticFilter::parse` turns one line into a `CosmeticFilter` or a
// `CosmeticFilterError`; it keeps no state, owns everything it returns, and
// may run on any thread. Domains are stored as SeaHash values of their bytes
// (ASCII names exactly as written, non-ASCII names in their IDNA ASCII form),
// the same hash the request model uses for page hosts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/parse_options.h"
#include "engine/utils/expected.h"

namespace tirn {

// Why a cosmetic line gave no rule. The order is the declaration order of
// the kinds; the values are not stored anywhere outside the engine.
enum class CosmeticFilterError : std::uint8_t {
  kDomainNotConvertible,    // a non-ASCII domain the IDNA converter refuses
  kBadActionSyntax,         // malformed "{...}", ":style(", ":remove-attr(" ...
  kUnsupportedForm,         // no second '#', unknown marker, regex-only domains
  kMissingMarker,           // no '#' at all
  kExceptionWithoutDomain,  // "#@#" with no domain part
  kScriptWithoutDomain,     // "+js(...)" with no domain part
  kActionWithoutDomain,     // a style or removal action with no domain part
  kNegatedException,        // "#@#" naming a '~' domain
  kNothingAfterMarker,      // only white space after the marker
  kHtmlFilter,              // "^..." HTML filtering
  kBadScriptArguments,      // "+js(...)" arguments that do not parse
  kBracketPrefix,           // the line begins with '['
};

// Kind flags of a cosmetic rule.
struct CosmeticFilterMask {
  static constexpr std::uint8_t kUnhide = 0x01;        // "#@#" or "#@?#": an exception
  static constexpr std::uint8_t kScriptInject = 0x02;  // "+js(...)": runs a script

  std::uint8_t bits = 0;

  constexpr bool contains(std::uint8_t flag) const { return (bits & flag) == flag; }
  friend constexpr bool operator==(CosmeticFilterMask, CosmeticFilterMask) = default;
};

// What to do with the elements a rule matches, besides hiding them.
struct CosmeticFilterAction {
  enum class Kind : std::uint8_t {
    kRemove,       // remove the elements; no argument
    kStyle,        // apply CSS declarations
    kRemoveAttr,   // remove one attribute
    kRemoveClass,  // remove one class
  };

  Kind kind = Kind::kRemove;
  std::string arg;  // empty for kRemove

  static CosmeticFilterAction remove() { return {Kind::kRemove, {}}; }
  // Always succeeds, also for the empty text.
  static Expected<CosmeticFilterAction, CosmeticFilterError> new_style(std::string_view style);
  // Refuse an argument whose first byte is '"', '\'' or '/' (quoted or
  // regular-expression names are not supported); the empty text is accepted.
  static Expected<CosmeticFilterAction, CosmeticFilterError> new_remove_attr(std::string_view attr);
  static Expected<CosmeticFilterAction, CosmeticFilterError> new_remove_class(std::string_view cls);

  // {"type":"remove"} or {"type":<kind>,"arg":<text>}.
  nlohmann::ordered_json to_json() const;

  friend bool operator==(const CosmeticFilterAction&, const CosmeticFilterAction&) = default;
};

// One step of a selector. The parser only ever makes one kCssSelector step;
// the procedural kinds exist for the JSON form.
struct CosmeticFilterOperator {
  enum class Kind : std::uint8_t {
    kCssSelector,
    kHasText,
    kMatchesAttr,
    kMatchesCss,
    kMatchesCssBefore,
    kMatchesCssAfter,
    kMatchesPath,
    kMinTextLength,
    kUpward,
    kXpath,
  };

  Kind kind = Kind::kCssSelector;
  std::string arg;

  // "css-selector", "has-text", ... as written in JSON.
  static std::string_view json_name(Kind kind);
  // {"type":<kind>,"arg":<text>}.
  nlohmann::ordered_json to_json() const;

  friend bool operator==(const CosmeticFilterOperator&, const CosmeticFilterOperator&) = default;
};

// Writes `value` compactly (keys in insertion order, "/" and non-ASCII left
// as they are). Ill-formed UTF-8 is written as U+FFFD rather than failing.
std::string to_json_text(const nlohmann::ordered_json& value);

struct CosmeticFilter {
  // Never empty; for a script rule the one step holds the script text.
  std::vector<CosmeticFilterOperator> selector;
  // Each list is absent when the rule names no domain of that kind, else
  // non-empty and sorted ascending by hash (duplicates kept).
  std::optional<std::vector<std::uint64_t>> hostnames;      // "a.com"
  std::optional<std::vector<std::uint64_t>> not_hostnames;  // "~a.com"
  std::optional<std::vector<std::uint64_t>> entities;       // "a.*": hash of "a"
  std::optional<std::vector<std::uint64_t>> not_entities;   // "~a.*"
  CosmeticFilterMask mask;
  std::optional<CosmeticFilterAction> action;  // absent for hiding and scripts
  std::optional<std::string> raw_line;         // the whole line, debug only
  PermissionMask permission;                   // the list's, copied unchanged

  // Parses one line, already trimmed by the caller. `debug` keeps the line
  // in `raw_line`. Checks run in a fixed order, so a line with several
  // faults reports the first one met.
  static Expected<CosmeticFilter, CosmeticFilterError> parse(std::string_view line, bool debug,
                                                             PermissionMask permission);

  // The domain lists of the text before the first '#'. `line` is the whole
  // line (for the '[' check). Exposed for tests.
  struct DomainLists {
    std::optional<std::vector<std::uint64_t>> hostnames;
    std::optional<std::vector<std::uint64_t>> not_hostnames;
    std::optional<std::vector<std::uint64_t>> entities;
    std::optional<std::vector<std::uint64_t>> not_entities;
  };
  static Expected<DomainLists, CosmeticFilterError> parse_before_sharp(std::string_view line,
                                                                       std::string_view before);

  // The selector text and optional action of a trimmed, non-script selector
  // part. Exposed for tests.
  struct SelectorAndAction {
    std::string selector;
    std::optional<CosmeticFilterAction> action;
  };
  static Expected<SelectorAndAction, CosmeticFilterError> parse_after_sharp_nonscript(
      std::string_view selector_part);

  // The selector text when `selector` is exactly one css-selector step.
  std::optional<std::string_view> plain_css_selector() const;

  // For a rule that only excludes domains (no hosts, no entities, no action,
  // not a script): the same rule with the exclusions dropped, which hides
  // its selector everywhere; the cache then adds the exclusions as
  // exceptions. Otherwise nullopt.
  std::optional<CosmeticFilter> hidden_generic_rule() const;

  bool is_unhide() const { return mask.contains(CosmeticFilterMask::kUnhide); }
  bool is_script_inject() const { return mask.contains(CosmeticFilterMask::kScriptInject); }
  // True when any domain list is present. A domain part of only commas
  // leaves every list absent, yet the rule is not generic for the checks
  // of `parse`, which look at whether the line begins with '#'.
  bool has_domain_lists() const {
    return hostnames || not_hostnames || entities || not_entities;
  }

  friend bool operator==(const CosmeticFilter&, const CosmeticFilter&) = default;
};

namespace css_validation {

// Selectors are not checked in this engine: the result is always one
// css-selector step holding a copy of `selector`, procedural mark or not.
Expected<std::vector<CosmeticFilterOperator>, CosmeticFilterError> validate_css_selector(
    std::string_view selector, bool procedural);

}  // namespace css_validation

// Hashes of the host's label suffixes, for looking a page host up in the
// cosmetic tables. With `end` 0 the result is empty. Otherwise, walking left
// from `start`, each '.' found pushes the hash of the text after it up to
// `end`, and finally the hash of the text from 0 to `end`. For "a.b.c.d"
// with end 7 and start 4: hashes of "c.d", "b.c.d", "a.b.c.d". `end` and
// `start` are clamped to the host (start also to end).
std::vector<std::uint64_t> get_hashes_from_labels(std::string_view host, std::size_t end,
                                                  std::size_t start);

}  // namespace tirn
