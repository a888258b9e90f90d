// The first pass over a network rule line: the "@@" exception marker, the
// anchors, the split at the last '$' and the option keywords.
//
// Every text in the result is a view into the line, which must outlive it.
// Parsing is a pure function of the line and may run on any thread. Any bytes
// are safe input: the markers looked for are single ASCII bytes, so every cut
// falls on a character boundary, and a refusal is always an error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/utils/expected.h"

namespace tirn {

// Why a line gave no network rule. The numbers are stable codes; 4, 17 and
// 20 to 22 are never produced.
enum class NetworkFilterError : std::uint8_t {
  kBadHostsLine = 0,               // hosts-file host refused
  kNegatedBadfilterOption = 1,     // "~badfilter"
  kNegatedImportantOption = 2,     // "~important"
  kNegatedMatchCaseOption = 3,     // "~match-case"
  kNegatedRedirectOption = 5,      // "~redirect", "~rewrite", "~redirect-rule"
  kNegatedTagOption = 6,           // "~tag"
  kNegatedGenerichideOption = 7,   // "~generichide", "~ghide"
  kNegatedDocumentOption = 8,      // "~document", "~doc"
  kNegatedAllOption = 9,           // "~all"
  kGenerichideNeedsException = 10, // "generichide" without "@@"
  kGenerichideWithMethod = 11,     // "generichide" with a method left in the mask
  kRedirectWithoutResource = 12,   // redirect, rewrite or redirect-rule with no value
  kRemoveparamWithoutName = 13,    // "removeparam" with no value
  kNegatedRemoveparamOption = 14,  // "~removeparam"
  kRemoveparamOnException = 15,    // "removeparam" on an "@@" rule
  kRemoveparamNameInvalid = 16,    // name not made of [a-zA-Z0-9_-]
  kSeveralModifierOptions = 18,    // more than one of redirect/rewrite, redirect-rule, csp, removeparam
  kUnknownOption = 19,             // unknown name (case matters), bad method list, "~method"
  kHostnameNotConvertible = 23,    // IDNA refused the host part
  kCspWithResourceType = 24,       // "csp" together with a type option
  kMatchCaseNeedsRegex = 25,       // "match-case" on a rule that is not /regex/
  kNoUsableDomain = 26,            // every domain entry was a /regex/ form
  kEmptyHostname = 27,             // "||", "||^", "||*", "||$script": no host to anchor at
};

// Where the pattern is anchored.
enum class AnchorKind : std::uint8_t {
  kHostname = 0,  // "||"
  kLeft = 1,      // a single '|'
  kNone = 2,
};

enum class HttpMethod : std::uint8_t { kGet = 0, kHead = 1, kPost = 2 };

// One entry of a "domain=", "from=" or "to=" list, as written (no case
// folding). `positive` is false for an entry written with '~'.
struct DomainEntry {
  bool positive = true;
  std::string_view text;
  friend bool operator==(const DomainEntry&, const DomainEntry&) = default;
};

// One entry of a "method=" list.
struct MethodEntry {
  bool positive = true;
  HttpMethod method = HttpMethod::kGet;
  friend bool operator==(const MethodEntry&, const MethodEntry&) = default;
};

// One parsed option of a rule.
struct NetworkFilterOption {
  // The option's tag; the numbers are stable.
  enum class Kind : std::uint8_t {
    kDomain = 0,          // "domain", "from": `domains`
    kTo = 1,              // "to": `domains`
    kBadfilter = 2,
    kImportant = 3,
    kMatchCase = 4,
    kThirdParty = 5,      // "third-party", "3p": `positive`
    kFirstParty = 6,      // "first-party", "1p": `positive`
    kTag = 7,             // `value`, always present (may be empty)
    kRedirect = 8,        // "redirect", "rewrite": `value`, never empty
    kRedirectRule = 9,    // `value`, never empty
    kCsp = 10,            // `value`, absent when empty
    kRemoveparam = 11,    // `value`, a valid parameter name
    kGenerichide = 12,    // "generichide", "ghide"
    kDocument = 13,       // "document", "doc"
    kImage = 14,          // the network types 14 to 24 carry `positive`
    kMedia = 15,
    kObject = 16,         // "object", "object-subrequest"
    kOther = 17,
    kPing = 18,           // "ping", "beacon"
    kScript = 19,
    kStylesheet = 20,     // "stylesheet", "css"
    kSubdocument = 21,    // "subdocument", "frame"
    kXmlHttpRequest = 22, // "xmlhttprequest", "xhr"
    kWebsocket = 23,
    kFont = 24,
    kAll = 25,
    kMethod = 26,         // `methods`, never empty
  };

  Kind kind = Kind::kOther;
  bool positive = true;                   // false when written with '~' (type and party options)
  std::optional<std::string_view> value;  // tag, redirect, redirect-rule, csp, removeparam
  std::vector<DomainEntry> domains;       // domain, to: never empty
  std::vector<MethodEntry> methods;       // method: never empty

  // "document", one of the eleven network types, or "all".
  bool is_type_option() const { return kind >= Kind::kDocument && kind <= Kind::kAll; }
  // redirect/rewrite, redirect-rule, csp or removeparam: at most one per rule.
  bool is_modifier_option() const {
    return kind == Kind::kRedirect || kind == Kind::kRedirectRule || kind == Kind::kCsp ||
           kind == Kind::kRemoveparam;
  }
};

// The result of the first pass.
struct AbstractNetworkFilter {
  bool exception = false;  // the line starts with "@@"
  std::optional<std::vector<NetworkFilterOption>> options;  // absent without '$'
  std::size_t pattern_start = 0;  // byte offsets of the pattern in the line
  std::size_t pattern_end = 0;
  AnchorKind anchor = AnchorKind::kNone;
  bool right_anchor = false;  // the pattern ended with '|'

  static Expected<AbstractNetworkFilter, NetworkFilterError> parse(std::string_view line);
};

namespace abstract_network {

// The options after the last '$', split at every ','; the first refusal wins.
Expected<std::vector<NetworkFilterOption>, NetworkFilterError> parse_filter_options(
    std::string_view options_text);

// A "domain=", "from=" or "to=" value split at '|'. Entries written "/.../"
// are dropped; empty entries stay. No entry left: kNoUsableDomain.
Expected<std::vector<DomainEntry>, NetworkFilterError> parse_pipe_delimited_domains(
    std::string_view value);

// True when `name` is a whole, non-empty run of [a-zA-Z0-9_-] (a usable
// "removeparam" name).
bool is_valid_param(std::string_view name);

}  // namespace abstract_network
}  // namespace tirn
