#include "engine/filters/network_matchers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/request.h"
#include "engine/utils/text_search.h"

namespace tirn::network_matchers {

namespace {

using Mask = NetworkFilterMask;

template <typename Test>
bool any_from(const FlatPatternsIterator& patterns, std::size_t start, Test test) {
  if (start >= patterns.size()) return true;
  for (std::size_t i = start; i < patterns.size(); ++i) {
    if (test(patterns[i])) return true;
  }
  return false;
}

std::string_view without_final_dot(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return host;
}

// The same bytes of `lowercase_url` as `text`, a part of `url` or of
// `lowercase_url` (lowering keeps every offset); none when `text` lies in
// neither.
std::optional<std::string_view> lowered_view(std::string_view text, const Request& request) {
  if (text.empty()) return text;
  const std::string_view lower = request.lowercase_url;
  // Addresses compared as integers: the texts are unrelated objects.
  const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  const auto within = [&](std::string_view whole) {
    return address(text.data()) >= address(whole.data()) &&
           address(text.data()) + text.size() <= address(whole.data()) + whole.size();
  };
  if (within(lower)) return text;
  const std::string_view url = request.url;
  if (url.size() != lower.size() || !within(url)) return std::nullopt;
  return lower.substr(address(text.data()) - address(url.data()), text.size());
}

// Whether every literal piece of a plain pattern that needs an expression
// may occur in the address: only then can the expression match, and only
// then is it worth looking up. A pattern left to the expression engine is
// always possible.
bool pieces_may_occur(std::string_view pattern, const BigramFilter& pairs) {
  bool possible = true;
  literal_pieces(pattern, [&](std::string_view piece) {
    possible = pairs.may_contain(piece);
    return possible;
  });
  return possible;
}

// The regular-expression test on `text`. The patterns are handed over as
// views; a single pattern needs no allocation.
bool regex_matches(Mask mask, const FlatPatternsIterator& patterns, std::size_t start,
                   std::uint64_t key, std::string_view text, const Request& request,
                   RegexManager& regexes) {
  const RegexRuleFlags flags = regex_flags(mask);
  if (!flags.is_complete_regex && !any_from(patterns, start, [&](std::string_view pattern) {
        return pieces_may_occur(pattern, request.pairs);
      })) {
    return false;
  }
  const std::optional<std::string_view> lowered = lowered_view(text, request);
  // The patterns are gathered only when the rule has to be compiled; fused
  // rules hold a handful, kept on the stack.
  return regexes.matches_gathering(flags, key, text, lowered, &request.pairs, [&](const auto& compile) {
    const std::size_t count = start < patterns.size() ? patterns.size() - start : 0;
    constexpr std::size_t kOnStack = 16;
    if (count <= kOnStack) {
      std::array<std::string_view, kOnStack> few;
      for (std::size_t i = 0; i < count; ++i) few[i] = patterns[start + i];
      compile(std::span<const std::string_view>(few.data(), count));
      return;
    }
    std::vector<std::string_view> many;
    many.reserve(count);
    for (std::size_t i = start; i < patterns.size(); ++i) many.push_back(patterns[i]);
    compile(std::span<const std::string_view>(many));
  });
}

// Runs `test` on each text that follows an anchored occurrence of the rule's
// host part in the request's address, until one passes.
template <typename Test>
bool any_rest(std::string_view text, std::string_view filter_hostname, const Request& request,
              bool wildcard, bool regex, Test test) {
  if (filter_hostname.empty()) return test(text);
  const std::string_view host = request.hostname;
  if (const auto offset = host_offset(text, host)) {
    for (std::size_t at = find_text(host, filter_hostname); at != std::string_view::npos;
         at = find_text(host, filter_hostname, at + 1)) {
      if (!is_anchored_at(filter_hostname, host, at, wildcard)) continue;
      const std::size_t from = std::min(text.size(), *offset + at + filter_hostname.size());
      if (test(text.substr(from))) return true;
    }
    return false;
  }
  // The address does not carry the host where a parsed address keeps it (a
  // request made from parts): the first occurrence anywhere in the text.
  const std::size_t found = find_text(text, filter_hostname);
  if (found != std::string_view::npos) return test(text.substr(found + filter_hostname.size()));
  if (regex) return test(text.substr(std::min(text.size(), filter_hostname.size())));
  return test(std::string_view());
}

// Whether any pattern lies within a text of `request`: a pattern with a byte pair
// that the address lacks is passed over without a search.
bool any_pattern_within_request(std::string_view text, const FlatPatternsIterator& patterns,
                                std::size_t start, const Request& request) {
  return any_from(patterns, start, [&](std::string_view p) {
    return request.pairs.may_contain(p) && find_text(text, p) != std::string_view::npos;
  });
}

}  // namespace

std::string_view text_for(Mask mask, const Request& request) {
  return mask.contains(Mask::kMatchCase) ? std::string_view(request.url)
                                         : std::string_view(request.lowercase_url);
}

RegexRuleFlags regex_flags(Mask mask) {
  RegexRuleFlags flags;
  flags.is_regex = mask.contains(Mask::kIsRegex);
  flags.is_complete_regex = mask.contains(Mask::kIsCompleteRegex);
  flags.left_anchor = mask.contains(Mask::kIsLeftAnchor);
  flags.right_anchor = mask.contains(Mask::kIsRightAnchor);
  flags.match_case = !network::regex_ignores_case(mask);
  return flags;
}

bool any_pattern_equals(std::string_view text, const FlatPatternsIterator& patterns, std::size_t start) {
  return any_from(patterns, start, [text](std::string_view p) { return text == p; });
}

bool any_pattern_prefixes(std::string_view text, const FlatPatternsIterator& patterns,
                          std::size_t start) {
  return any_from(patterns, start, [text](std::string_view p) { return text.starts_with(p); });
}

bool any_pattern_suffixes(std::string_view text, const FlatPatternsIterator& patterns,
                          std::size_t start) {
  return any_from(patterns, start, [text](std::string_view p) { return text.ends_with(p); });
}

bool check_pattern_right_anchor_filter(Mask mask, const FlatPatternsIterator& patterns,
                                       std::size_t start, const Request& request) {
  return any_pattern_suffixes(text_for(mask, request), patterns, start);
}

bool is_anchored_at(std::string_view filter_hostname, std::string_view hostname,
                    std::size_t position, bool wildcard) {
  const std::size_t end = position + filter_hostname.size();
  const bool open_start = filter_hostname.starts_with('.');
  const bool open_end = wildcard || filter_hostname.ends_with('.');
  const bool starts_label = position == 0 || open_start || hostname[position - 1] == '.';
  const bool ends_label = end >= hostname.size() || open_end || hostname[end] == '.';
  return starts_label && ends_label;
}

bool is_anchored_by_hostname(std::string_view filter_hostname, std::string_view hostname,
                             bool wildcard) {
  if (filter_hostname.empty()) return true;
  if (filter_hostname.size() > hostname.size()) return false;
  if (filter_hostname.size() == hostname.size()) return filter_hostname == hostname;
  for (std::size_t at = find_text(hostname, filter_hostname); at != std::string_view::npos;
       at = find_text(hostname, filter_hostname, at + 1)) {
    if (is_anchored_at(filter_hostname, hostname, at, wildcard)) return true;
  }
  return false;
}

std::optional<std::size_t> host_offset(std::string_view text, std::string_view hostname) {
  const std::size_t separator = find_text(text, "://");
  if (separator == std::string_view::npos) return std::nullopt;
  std::size_t start = separator + 3;
  // A plain loop: find_first_of would call memchr on "/?#" for every byte.
  std::size_t authority_end = start;
  while (authority_end < text.size() && text[authority_end] != '/' && text[authority_end] != '?' &&
         text[authority_end] != '#') {
    ++authority_end;
  }
  const std::string_view authority = text.substr(start, authority_end - start);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) start += at + 1;
  if (text.substr(start, hostname.size()) != hostname) return std::nullopt;
  return start;
}

bool check_pattern(Mask mask, const FlatPatternsIterator& patterns, std::size_t start,
                   std::optional<std::string_view> hostname, std::uint64_t key,
                   const Request& request, RegexManager& regexes) {
  const std::string_view text = text_for(mask, request);
  const bool regex = mask.intersects(Mask::kIsRegex | Mask::kIsCompleteRegex);
  const bool left = mask.contains(Mask::kIsLeftAnchor);
  const bool right = mask.contains(Mask::kIsRightAnchor);

  if (!mask.contains(Mask::kIsHostnameAnchor)) {
    if (regex) return regex_matches(mask, patterns, start, key, text, request, regexes);
    if (left && right) return any_pattern_equals(text, patterns, start);
    if (left) return any_pattern_prefixes(text, patterns, start);
    if (right) return check_pattern_right_anchor_filter(mask, patterns, start, request);
    return any_pattern_within_request(text, patterns, start, request);
  }

  // Every host-anchored rule has a host part; a missing one anchors at the
  // start of the text, as the empty host part does.
  const std::string_view filter_hostname = hostname.value_or(std::string_view());
  const bool wildcard = mask.contains(Mask::kWildcardAfterHostname);
  // The host part is searched for in the request's host, a text the pair
  // set holds.
  if (!request.pairs.may_contain(filter_hostname)) return false;
  if (!is_anchored_by_hostname(filter_hostname, request.hostname, wildcard)) return false;

  if (regex) {
    return any_rest(text, filter_hostname, request, wildcard, true, [&](std::string_view rest) {
      return regex_matches(mask, patterns, start, key, rest, request, regexes);
    });
  }
  if (right && !left) {
    if (start < patterns.size()) return any_pattern_suffixes(text, patterns, start);
    // The host ends with the rule's host part, on a label boundary.
    const std::string_view host = without_final_dot(request.hostname);
    const std::string_view suffix = without_final_dot(filter_hostname);
    if (!host.ends_with(suffix)) return false;
    const std::size_t at = host.size() - suffix.size();
    return at == 0 || suffix.starts_with('.') || host[at - 1] == '.';
  }
  return any_rest(text, filter_hostname, request, wildcard, false, [&](std::string_view rest) {
    if (left && right) return any_pattern_equals(rest, patterns, start);
    if (left) return any_pattern_prefixes(rest, patterns, start);
    return any_pattern_within_request(rest, patterns, start, request);
  });
}

}  // namespace tirn::network_matchers
