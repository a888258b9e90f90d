// Content rules: filter rules converted into the web engine's content-blocker
// JSON (an array of {"action":...,"trigger":...} objects), which the web view
// compiles into a rule list.
//
// The conversion is lossy by design: a rule the format cannot express is
// skipped, never an error. Everything emitted is meant to pass the web
// engine's rule compiler, because one rule it refuses fails the whole list.
// The JSON text is the same bytes on every run: keys in a fixed order,
// resource types in enumeration order. Pure functions and plain values; the
// regular expressions used are built once per process, safely under
// concurrent first use, so conversions may run on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/filters/cosmetic.h"
#include "engine/filters/network.h"
#include "engine/utils/expected.h"

namespace tirn {

enum class CbType : std::uint8_t {
  kBlock,
  kBlockCookies,
  kCssDisplayNone,
  kIgnorePreviousRules,
  kMakeHttps,
};

// Declaration order is the order written in "resource-type".
enum class CbResourceType : std::uint8_t {
  kDocument,
  kImage,
  kStyleSheet,
  kScript,
  kFont,
  kRaw,
  kSvgDocument,
  kMedia,
  kPopup,
};

enum class CbLoadType : std::uint8_t { kFirstParty, kThirdParty };

std::string_view cb_type_name(CbType type);
std::string_view cb_resource_type_name(CbResourceType type);
std::string_view cb_load_type_name(CbLoadType type);

struct CbAction {
  CbType type = CbType::kBlock;
  std::optional<std::string> selector;  // element hiding only

  friend bool operator==(const CbAction&, const CbAction&) = default;
};

struct CbTrigger {
  std::string url_filter;  // a regular expression over the request address
  std::optional<bool> url_filter_is_case_sensitive;
  // Entries are "*" + a lower-case ASCII domain: that domain and its
  // subdomains. Never present and empty.
  std::optional<std::vector<std::string>> if_domain;
  std::optional<std::vector<std::string>> unless_domain;
  std::optional<std::set<CbResourceType>> resource_type;  // absent: every type; never empty
  std::vector<CbLoadType> load_type;                     // empty: first and third party
  std::optional<std::vector<std::string>> if_top_url;
  std::optional<std::vector<std::string>> unless_top_url;

  friend bool operator==(const CbTrigger&, const CbTrigger&) = default;
};

// Why a rule was not converted; nothing reads the reason but tests.
enum class CbRefusal : std::uint8_t {
  kNoRawText,
  kRedirect,
  kGenericHide,
  kCsp,
  kCompleteRegex,
  kRemoveparam,
  kAnyOfPattern,
  kToDomains,
  kNoDomainOption,      // domain hashes present but no "domain=" in the text
  kMixedDomains,        // both included and excluded domains
  kOnlyRegexDomains,    // every usable domain entry was a /regex/
  kNoDomainLeft,        // every domain entry failed IDNA conversion
  kNoConvertibleTypes,  // only object, other, ping or websocket, or no type at all
  kNoScheme,            // needs a scheme prefix but has no scheme flag
  kEmptyUrlFilter,      // nothing left of the pattern; the compiler refuses ""
  kNonAscii,
  kHasAction,
  kScriptInject,
  kNotPlainSelector,
  kException,  // element-hiding exceptions narrow hiding rules instead
};

struct CbRule {
  CbAction action;
  CbTrigger trigger;

  // An element-hiding rule. Exceptions ("#@#") are refused with
  // kException: see content_blocking::convert_cosmetic_rules.
  static Expected<CbRule, CbRefusal> try_from(const CosmeticFilter& rule);

  // True when the selector, url filter and every domain and top-address
  // entry are ASCII.
  bool is_ascii() const;

  CbRule clone() const { return *this; }
  nlohmann::ordered_json to_json() const;

  friend bool operator==(const CbRule&, const CbRule&) = default;
};

// What one network rule becomes: one rule, or two when a rule for documents
// and other types without a party restriction is split.
struct CbRuleEquivalent {
  std::vector<CbRule> rules;  // one or two, in output order

  static Expected<CbRuleEquivalent, CbRefusal> try_from(const NetworkFilter& rule);
};

// The result of converting a FilterSet.
struct ContentBlockingConversion {
  std::vector<CbRule> rules;
  // The raw text of every rule that contributed, network rules first.
  std::vector<std::string> converted_rule_texts;
  std::size_t network_rules_converted = 0;
};

namespace content_blocking {

// {"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":".*",
// "resource-type":["document"],"load-type":["first-party"]}}: keeps every
// first-party page load allowed, whatever blocked it above.
CbRule ignore_previous_fp_documents();

// The hiding rules of `rules` (in order), with element-hiding exceptions
// applied: an exception for hosts H and selector S never becomes a rule of
// its own; instead every hiding rule with the same selector stops applying
// on H. A rule without "if-domain" gets "*H" added to "unless-domain"; a rule
// with "if-domain" loses the entries that lie inside H (equal to H or a
// subdomain of it), and is dropped when none is left. An entry that only
// partly overlaps H (H is a subdomain of it) cannot be expressed and is kept.
// `texts`, when given, receives the raw text of each rule that contributed.
std::vector<CbRule> convert_cosmetic_rules(const std::vector<CosmeticFilter>& rules,
                                           std::vector<std::string>* texts = nullptr);

// The whole list as compact JSON text ("[]" for none).
std::string to_json_text(const std::vector<CbRule>& rules);

}  // namespace content_blocking
}  // namespace tirn
