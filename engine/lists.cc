/*
 * Turns the text of filter lists into parsed rules and, on request, into content-blocking rules.
 * The text is cut into lines; each is trimmed, classified by its markers and handed to the
 * network, cosmetic or hosts-style parser. A line that gives no rule comes back as an error value,
 * which the whole-list parser skips. The header is read separately, when a list is added, and has
 * no effect on how lines are parsed. Rules view into the text, so the conversion holds the texts
 * in a local that outlives them.
 */
#include "engine/lists.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <iterator>
#include <unordered_set>

#include "engine/utils/unicode_text.h"

namespace tirn {

namespace {

constexpr std::size_t kHeaderBytes = 1024;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Parses a run of decimal digits no larger than `max`; nullopt for anything
// else. Leading zeros are allowed, signs are not.
std::optional<std::uint32_t> parse_bounded_decimal(std::string_view digits, std::uint32_t max) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Testing after each digit keeps `value` at most `max` before the next multiplication. With
    // the largest limit used here, 65535, the peak is 65535 * 10 + 9 = 655359, so the 32-bit
    // arithmetic cannot wrap.
    if (value > max) return std::nullopt;
  }
  return value;
}

// Splits at runs of Unicode white space; empty fields never appear.
std::vector<std::string_view> split_whitespace(std::string_view text) {
  std::vector<std::string_view> fields;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  std::size_t field_start = std::string_view::npos;
  while (i < text.size()) {
    // ICU works with 32-bit offsets, so it sees a window of at most four bytes, the longest UTF-8
    // sequence, and `i` stays a full-width offset into the text.
    const std::int32_t window = static_cast<std::int32_t>(std::min<std::size_t>(4, text.size() - i));
    std::int32_t next = 0;
    UChar32 c;
    U8_NEXT(bytes + i, next, window, c);
    // Ill-formed bytes give a negative `c` and count as part of a field. `next` still moves past
    // them, so the loop makes progress on bad input too.
    const bool blank = c >= 0 && u_isUWhiteSpace(c);
    if (blank && field_start != std::string_view::npos) {
      fields.push_back(text.substr(field_start, i - field_start));
      field_start = std::string_view::npos;
    } else if (!blank && field_start == std::string_view::npos) {
      field_start = i;
    }
    i += static_cast<std::size_t>(next);
  }
  if (field_start != std::string_view::npos) fields.push_back(text.substr(field_start));
  return fields;
}

Expected<ParsedLine, FilterParseError> parse_network(std::string_view line, bool debug,
                                                     const ParseOptions& options) {
  auto rule = NetworkFilter::parse(line, debug, options);
  if (!rule) return FilterParseError::from(rule.error());
  return Expected<ParsedLine, FilterParseError>(std::in_place, std::move(*rule));
}

Expected<ParsedLine, FilterParseError> parse_cosmetic(std::string_view line, bool debug,
                                                      const ParseOptions& options) {
  auto rule = CosmeticFilter::parse(line, debug, options.permissions);
  if (!rule) return FilterParseError::from(rule.error());
  return Expected<ParsedLine, FilterParseError>(std::in_place, std::move(*rule));
}

// Accepts "host" or "address host", with an optional trailing comment. A line with three or more
// fields is refused whole, not parsed in part. The caller passes a trimmed line that is not empty.
Expected<ParsedLine, FilterParseError> parse_hosts_line(std::string_view line, bool debug,
                                                        const ParseOptions& options) {
  if (options.rule_types == RuleTypes::kCosmeticOnly || starts_with(line, "!")) {
    return FilterParseError::unsupported();
  }
  const std::size_t sharp = line.find('#');
  if (sharp != std::string_view::npos) {
    line = trim_unicode_whitespace(line.substr(0, sharp));
    // A line that is all comment, such as "# note", is cut down to nothing here and reported as
    // unsupported, not as empty.
    if (line.empty()) return FilterParseError::unsupported();
  }
  const std::vector<std::string_view> fields = split_whitespace(line);
  std::string_view host;
  if (fields.size() == 1) {
    host = fields[0];
  } else if (fields.size() == 2) {
    host = fields[1];  // the first field is the address the host maps to
  } else {
    return FilterParseError::unsupported();
  }
  // Hosts files commonly carry an entry for the machine itself, which is no blocking rule.
  if (host == "localhost") return FilterParseError::unsupported();
  auto rule = NetworkFilter::parse_hosts_style(host, debug);
  if (!rule) return FilterParseError::from(rule.error());
  return ParsedLine(std::move(*rule));
}

}  // namespace

// For "4 days (approx)" the amount is "4" and the unit "days"; the text after the second space is
// dropped. Two spaces in a row after the amount leave an empty unit, which matches nothing and
// gives nullopt.
std::optional<ExpiresInterval> ExpiresInterval::try_from(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view amount = text.substr(0, space);
  std::string_view unit = text.substr(space + 1);
  unit = unit.substr(0, unit.find(' '));
  if (starts_with(amount, "+")) return std::nullopt;
  if (unit == "day" || unit == "days") {
    const auto days = parse_bounded_decimal(amount, 0xFF);
    if (!days || *days < 1 || *days > 14) return std::nullopt;
    return ExpiresInterval{Unit::kDays, static_cast<std::uint16_t>(*days)};
  }
  if (unit == "hour" || unit == "hours") {
    const auto hours = parse_bounded_decimal(amount, 0xFFFF);
    // The same fourteen-day ceiling in hours: "336 hours" is accepted, "337 hours" is not.
    if (!hours || *hours < 1 || *hours > 14 * 24) return std::nullopt;
    return ExpiresInterval{Unit::kHours, static_cast<std::uint16_t>(*hours)};
  }
  return std::nullopt;
}

std::pair<FilterListMetadata, std::size_t> FilterSet::add_filter_list(std::string text,
                                                                      ParseOptions options) {
  FilterListMetadata metadata;
  if (options.format != FilterFormat::kHosts) metadata = lists::read_list_metadata(text);
  // The set stores a copy of the metadata. This has to come before the return, which moves the
  // original out to the caller and takes the new list's position from the grown vector.
  lists.push_back(ListSource{std::move(text), metadata, options});
  return {std::move(metadata), lists.size() - 1};
}

std::optional<ContentBlockingConversion> FilterSet::into_content_blocking() {
  if (!debug) return std::nullopt;
  // The parsed rules view into the list texts, which stay here until the end.
  const std::vector<ListSource> sources = std::move(lists);
  lists.clear();

  std::vector<NetworkFilter> network;
  std::vector<CosmeticFilter> cosmetic;
  for (const ListSource& source : sources) {
    // Debug mode is certain at this point, and `true` makes each rule keep the `raw_line` that is
    // dereferenced below.
    lists::ParsedRules parsed = lists::parse_filters(source.text, true, source.options);
    std::move(parsed.network.begin(), parsed.network.end(), std::back_inserter(network));
    std::move(parsed.cosmetic.begin(), parsed.cosmetic.end(), std::back_inserter(cosmetic));
  }

  // Ids are gathered from all lists before anything is converted, so a BAD_FILTER rule also
  // cancels a rule that stands before it. The lookup relies on both rules having the same
  // get_id().
  std::unordered_set<std::uint64_t> cancelled;
  for (const NetworkFilter& rule : network) {
    if (rule.is_badfilter()) cancelled.insert(rule.get_id());
  }

  ContentBlockingConversion result;
  std::vector<CbRule> exceptions;
  for (const NetworkFilter& rule : network) {
    if (rule.is_badfilter() || cancelled.count(rule.get_id())) continue;
    auto converted = CbRuleEquivalent::try_from(rule);
    if (!converted) continue;
    // Text and counter advance once per network rule, even when it converts to several content
    // rules. A rule that cannot be converted has already been skipped and leaves no trace in
    // either.
    result.converted_rule_texts.emplace_back(rule.raw_line->view());
    ++result.network_rules_converted;
    for (CbRule& cb : converted->rules) {
      (cb.action.type == CbType::kIgnorePreviousRules ? exceptions : result.rules)
          .push_back(std::move(cb));
    }
  }
  std::vector<CbRule> hiding =
      content_blocking::convert_cosmetic_rules(cosmetic, &result.converted_rule_texts);
  // Order matters in this format: an ignore-previous-rules action affects only the rules before
  // it. The exceptions therefore follow both the blocking and the hiding rules.
  std::move(hiding.begin(), hiding.end(), std::back_inserter(result.rules));
  std::move(exceptions.begin(), exceptions.end(), std::back_inserter(result.rules));
  // Goes last for the same reason, as it can only lift rules that precede it.
  if (result.network_rules_converted > 0) {
    result.rules.push_back(content_blocking::ignore_previous_fp_documents());
  }
  return result;
}

namespace lists {

// Returns views, not copies. Empty lines are kept, so an index in the result is the line's 0-based
// position in the text: "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // A last line without LF keeps a trailing CR; parse_filter trims it away with the other
      // white space.
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

FilterListMetadata read_list_metadata(std::string_view text) {
  std::size_t cut = std::min(text.size(), kHeaderBytes);
  // Never cut a character in two: step back over at most three continuation
  // bytes to the lead byte of the character that byte 1024 falls into.
  for (int steps = 0; steps < 3 && cut < text.size() && cut > 0 &&
                      (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++steps) {
    --cut;
  }
  FilterListMetadata metadata;
  std::size_t start = 0;
  const std::string_view head = text.substr(0, cut);
  // `start` equal to the size stands for one more, empty line, which ends the header below. One
  // past the size means that the last line has been read.
  while (start <= head.size()) {
    std::size_t end = head.find('\n', start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? head.size() - start
                                                                             : end - start);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Advanced before the tests below, because their `continue` would otherwise read the same line
    // forever.
    start = end == std::string_view::npos ? head.size() + 1 : end + 1;

    if (starts_with(line, "[")) continue;
    // The header is the leading run of "[" and "!" lines. The first other line ends it, even a
    // blank one, so a later "! Title: x" is ignored.
    if (!starts_with(line, "!")) break;
    const std::string_view entry = trim_unicode_whitespace(line.substr(1));
    // Only the first colon followed by a space separates, so "Title: A: B" has the value "A: B",
    // and "Title:A" is passed over as an ordinary comment.
    const std::size_t separator = entry.find(": ");
    if (separator == std::string_view::npos) continue;
    const std::string_view key = entry.substr(0, separator);
    const std::string_view value = entry.substr(separator + 2);
    if (key == "Title") {
      if (!metadata.title) metadata.title = std::string(value);
    } else if (key == "Homepage") {
      if (!metadata.homepage) metadata.homepage = std::string(value);
    } else if (key == "Redirect") {
      if (!metadata.redirect) metadata.redirect = std::string(value);
    } else if (key == "Expires") {
      // The first occurrence of a key wins, but an interval that does not parse leaves the field
      // absent, so a later valid "Expires" line can still set it.
      if (!metadata.expires) metadata.expires = ExpiresInterval::try_from(value);
    }
  }
  return metadata;
}

Expected<ParsedLine, FilterParseError> parse_filter(std::string_view raw_line, bool debug,
                                                    const ParseOptions& options) {
  const std::string_view line = trim_unicode_whitespace(raw_line);
  if (line.empty()) return FilterParseError::empty();
  // Hosts files branch off before the marker tests below, since "#" starts a comment there
  // wherever it stands.
  if (options.format == FilterFormat::kHosts) return parse_hosts_line(line, debug, options);

  if (line.size() == 1) return FilterParseError::unsupported();
  if (starts_with(line, "!")) return FilterParseError::unsupported();
  // White space after "#" shows up as a remainder that gets shorter when trimmed. "##.ad" keeps
  // its length and goes on to the cosmetic test.
  if (line.front() == '#' &&
      trim_unicode_whitespace_start(line.substr(1)).size() < line.size() - 1) {
    return FilterParseError::unsupported();  // "# comment"
  }
  if (starts_with(line, "[Adblock")) return FilterParseError::unsupported();

  bool cosmetic = false;
  // A line that opens with an anchor is a network rule whatever "#" its pattern holds, so the
  // marker search is skipped for it.
  if (!starts_with(line, "|") && !starts_with(line, "@@|")) {
    // A cosmetic marker is the first "#" with another "#" among the next four characters, which
    // covers "##", "#@#" and "#@?#". In "page#top" no second one follows, so the line stays a
    // network rule.
    const std::size_t sharp = line.find('#');
    if (sharp != std::string_view::npos &&
        line.substr(sharp + 1, 4).find('#') != std::string_view::npos) {
      cosmetic = true;
    } else if (line.find("$$") != std::string_view::npos) {
      return FilterParseError::unsupported();  // HTML filtering
    }
  }
  if (cosmetic) {
    // A rule of a kind the options exclude is reported like a comment, without being parsed, so
    // its own syntax errors stay unseen.
    if (options.rule_types == RuleTypes::kNetworkOnly) return FilterParseError::unsupported();
    return parse_cosmetic(line, debug, options);
  }
  if (options.rule_types == RuleTypes::kCosmeticOnly) return FilterParseError::unsupported();
  return parse_network(line, debug, options);
}

ParsedRules parse_filters(std::string_view text, bool debug, const ParseOptions& options) {
  ParsedRules rules;
  // The vector of lines lives only for this loop. The rules may outlive it because their views
  // point into `text` itself.
  for (std::string_view line : split_lines(text)) {
    auto parsed = parse_filter(line, debug, options);
    if (!parsed) continue;
    if (auto* network = std::get_if<NetworkFilter>(&*parsed)) {
      rules.network.push_back(std::move(*network));
    } else {
      rules.cosmetic.push_back(std::get<CosmeticFilter>(std::move(*parsed)));
    }
  }
  return rules;
}

}  // namespace lists
}  // namespace tirn
