// The pattern tests of network rules: substring, start and end anchors, the
// "||" host-name anchor, and the hand-over to the RegexManager for rules
// whose pattern needs a regular expression.
//
// The text tested is the request's lower-cased address, or the address as
// written for MATCH_CASE rules. Host-anchored rules are tested at every
// place where their host part starts on a label boundary of the request's
// host ("||ad.com^" anchors in "bad.com.ad.com" through its second
// occurrence), and every position derived from a host length is clamped to
// the text. Pure functions over views; the only state written is the
// RegexManager's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/filters/fb_network.h"
#include "engine/filters/network.h"
#include "engine/regex_manager.h"

namespace tirn {

struct Request;

namespace network_matchers {

// The text a rule with `mask` is matched against.
std::string_view text_for(NetworkFilterMask mask, const Request& request);

// What the RegexManager needs to know of a rule's mask. Plain patterns are
// lower-cased like the text and compile case-sensitive; a /regex/ without
// MATCH_CASE keeps its letters and compiles ignoring case.
RegexRuleFlags regex_flags(NetworkFilterMask mask);

// Whether the rule's patterns (from `start` on) match the request. `hostname`
// is the rule's host part, given only for IS_HOSTNAME_ANCHOR rules; `key`
// is the rule's RegexManager key.
bool check_pattern(NetworkFilterMask mask, const FlatPatternsIterator& patterns, std::size_t start,
                   std::optional<std::string_view> hostname, std::uint64_t key,
                   const Request& request, RegexManager& regexes);

// True when there is no pattern from `start` on, or the text ends with one.
bool check_pattern_right_anchor_filter(NetworkFilterMask mask, const FlatPatternsIterator& patterns,
                                       std::size_t start, const Request& request);

// Whether `filter_hostname` anchors in `hostname`: empty anchors anywhere;
// equal lengths need equal bytes; otherwise some occurrence must start on a
// label boundary (the host's start, right after a '.', or the filter host
// starts with '.') and end on one (the host's end, right before a '.', the
// filter host ends with '.', or `wildcard`, a '*' right after the host part
// of the rule). Bytes are compared without folding case.
bool is_anchored_by_hostname(std::string_view filter_hostname, std::string_view hostname,
                             bool wildcard);

// Whether the occurrence of `filter_hostname` at `position` of `hostname`
// passes the label-boundary test above.
// REQUIRES: hostname.substr(position, filter_hostname.size()) == filter_hostname.
bool is_anchored_at(std::string_view filter_hostname, std::string_view hostname,
                    std::size_t position, bool wildcard);

// Where `hostname` starts in `text` when the text is an address that holds
// it as its host (after "//" and any user information); nullopt otherwise.
std::optional<std::size_t> host_offset(std::string_view text, std::string_view hostname);

// Calls `visit` with each literal piece of a plain pattern that needs an
// expression (the texts between its '*' and '^', in order) until it returns
// false. Any address the expression matches holds every piece. A pattern
// with a backslash is left to the expression engine ("\d" is a class
// there): nothing is visited and the answer is false.
template <typename Visit>
bool literal_pieces(std::string_view pattern, Visit&& visit) {
  if (pattern.find('\\') != std::string_view::npos) return false;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && pattern[i] != '*' && pattern[i] != '^') continue;
    if (!visit(pattern.substr(begin, i - begin))) break;
    begin = i + 1;
  }
  return true;
}

// The plain tests over the patterns from `start` on; with no pattern there
// each is true.
bool any_pattern_equals(std::string_view text, const FlatPatternsIterator& patterns, std::size_t start);
bool any_pattern_prefixes(std::string_view text, const FlatPatternsIterator& patterns, std::size_t start);
bool any_pattern_suffixes(std::string_view text, const FlatPatternsIterator& patterns, std::size_t start);

}  // namespace network_matchers
}  // namespace tirn
