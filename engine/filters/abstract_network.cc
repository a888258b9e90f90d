/*
 * Splits a network rule line into exception marker, pattern range, anchors and options, without
 * checking how options combine. AbstractNetworkFilter::parse takes "@@" off the front, hands the
 * text after the last '$' to parse_filter_options, then strips the anchor bars from what is left.
 * The options are cut at ',' and passed one by one to parse_option, where a row of kOptionNames
 * decides how '~' and the value are treated. A refused option becomes the error of the whole line,
 * except where the '$' turns out to belong to a regular expression.
 */
#include "engine/filters/abstract_network.h"

#include <array>

namespace tirn {
namespace {

using Kind = NetworkFilterOption::Kind;

// How an option name behaves: which option it is, the error when written
// with '~' (none: '~' is ignored or clears the positive flag), and what its
// value is.
enum class ValueKind : std::uint8_t { kNone, kDomains, kText, kResource, kCsp, kParam, kMethods };
// With kIgnored the '~' is simply dropped, so "~domain=a.com" reads as "domain=a.com"; kFlag keeps
// it as positive = false; kRefused rejects the rule.
enum class NegationKind : std::uint8_t { kIgnored, kFlag, kRefused };

struct OptionName {
  std::string_view name;
  Kind kind;
  NegationKind negation;
  NetworkFilterError negated_error;  // when negation is kRefused
  ValueKind value;
};

// parse_option reads negated_error only in kRefused rows, so this value is never returned from the
// kIgnored and kFlag rows that carry it.
constexpr NetworkFilterError kNoError = NetworkFilterError::kUnknownOption;  // placeholder, unused

// Aliases are separate rows with the same Kind, so after parsing "3p" and "third-party" cannot be
// told apart. Names are unique, so row order does not affect the result. A new kRefused row needs
// a real error in its fourth field.
constexpr std::array kOptionNames = {
    OptionName{"domain", Kind::kDomain, NegationKind::kIgnored, kNoError, ValueKind::kDomains},
    OptionName{"from", Kind::kDomain, NegationKind::kIgnored, kNoError, ValueKind::kDomains},
    OptionName{"to", Kind::kTo, NegationKind::kIgnored, kNoError, ValueKind::kDomains},
    OptionName{"badfilter", Kind::kBadfilter, NegationKind::kRefused,
               NetworkFilterError::kNegatedBadfilterOption, ValueKind::kNone},
    OptionName{"important", Kind::kImportant, NegationKind::kRefused,
               NetworkFilterError::kNegatedImportantOption, ValueKind::kNone},
    OptionName{"match-case", Kind::kMatchCase, NegationKind::kRefused,
               NetworkFilterError::kNegatedMatchCaseOption, ValueKind::kNone},
    OptionName{"third-party", Kind::kThirdParty, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"3p", Kind::kThirdParty, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"first-party", Kind::kFirstParty, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"1p", Kind::kFirstParty, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"tag", Kind::kTag, NegationKind::kRefused, NetworkFilterError::kNegatedTagOption,
               ValueKind::kText},
    OptionName{"redirect", Kind::kRedirect, NegationKind::kRefused,
               NetworkFilterError::kNegatedRedirectOption, ValueKind::kResource},
    OptionName{"rewrite", Kind::kRedirect, NegationKind::kRefused,
               NetworkFilterError::kNegatedRedirectOption, ValueKind::kResource},
    OptionName{"redirect-rule", Kind::kRedirectRule, NegationKind::kRefused,
               NetworkFilterError::kNegatedRedirectOption, ValueKind::kResource},
    OptionName{"csp", Kind::kCsp, NegationKind::kIgnored, kNoError, ValueKind::kCsp},
    OptionName{"removeparam", Kind::kRemoveparam, NegationKind::kRefused,
               NetworkFilterError::kNegatedRemoveparamOption, ValueKind::kParam},
    OptionName{"generichide", Kind::kGenerichide, NegationKind::kRefused,
               NetworkFilterError::kNegatedGenerichideOption, ValueKind::kNone},
    OptionName{"ghide", Kind::kGenerichide, NegationKind::kRefused,
               NetworkFilterError::kNegatedGenerichideOption, ValueKind::kNone},
    OptionName{"document", Kind::kDocument, NegationKind::kRefused,
               NetworkFilterError::kNegatedDocumentOption, ValueKind::kNone},
    OptionName{"doc", Kind::kDocument, NegationKind::kRefused,
               NetworkFilterError::kNegatedDocumentOption, ValueKind::kNone},
    OptionName{"image", Kind::kImage, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"media", Kind::kMedia, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"object", Kind::kObject, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"object-subrequest", Kind::kObject, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"other", Kind::kOther, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"ping", Kind::kPing, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"beacon", Kind::kPing, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"script", Kind::kScript, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"stylesheet", Kind::kStylesheet, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"css", Kind::kStylesheet, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"subdocument", Kind::kSubdocument, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"frame", Kind::kSubdocument, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"xmlhttprequest", Kind::kXmlHttpRequest, NegationKind::kFlag, kNoError,
               ValueKind::kNone},
    OptionName{"xhr", Kind::kXmlHttpRequest, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"websocket", Kind::kWebsocket, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"font", Kind::kFont, NegationKind::kFlag, kNoError, ValueKind::kNone},
    OptionName{"all", Kind::kAll, NegationKind::kRefused, NetworkFilterError::kNegatedAllOption,
               ValueKind::kNone},
    // "~method" is refused as an unknown option would be.
    OptionName{"method", Kind::kMethod, NegationKind::kRefused, NetworkFilterError::kUnknownOption,
               ValueKind::kMethods},
};

// Compares the whole name, case included: "Script" finds nothing. The pointer leads into a static
// table and stays valid.
const OptionName* find_option(std::string_view name) {
  for (const OptionName& entry : kOptionNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Only `text` is folded, so `lower` must already be lower case. Bytes outside A-Z are compared as
// they are, whatever the locale.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Calls `visit` with every piece of `text` between `separator`s, empty
// pieces included (so "" gives one empty piece). Stops early when `visit`
// returns false.
template <typename Visit>
bool for_each_piece(std::string_view text, char separator, Visit visit) {
  std::size_t start = 0;
  while (true) {
    // After a trailing separator `start` equals text.size(), which find and substr both accept:
    // "a," gives "a", then a last empty piece. `start` can never go past the size.
    const std::size_t end = text.find(separator, start);
    const std::string_view piece =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!visit(piece)) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Names match in any letter case, and '~' applies to its own entry only: "get|~POST|put" gives GET
// positive and POST negative, while "put" leaves no trace.
Expected<std::vector<MethodEntry>, NetworkFilterError> parse_methods(std::string_view value) {
  std::vector<MethodEntry> methods;
  for_each_piece(value, '|', [&](std::string_view entry) {
    MethodEntry method;
    if (!entry.empty() && entry.front() == '~') {
      method.positive = false;
      entry.remove_prefix(1);
    }
    if (equals_ignoring_ascii_case(entry, "get")) {
      method.method = HttpMethod::kGet;
    } else if (equals_ignoring_ascii_case(entry, "head")) {
      method.method = HttpMethod::kHead;
    } else if (equals_ignoring_ascii_case(entry, "post")) {
      method.method = HttpMethod::kPost;
    } else {
      return true;  // other methods are dropped
    }
    methods.push_back(method);
    return true;
  });
  // Reached with nothing when no entry was a known method, as in "method=put". Refusing the rule
  // keeps it from applying as if no method had been asked for.
  if (methods.empty()) return NetworkFilterError::kUnknownOption;
  return methods;
}

Expected<NetworkFilterOption, NetworkFilterError> parse_option(std::string_view part) {
  const bool negated = !part.empty() && part.front() == '~';
  // Skips a whole run of '~', so "~~script" is negated once, not twice. A part made only of '~'
  // leaves an empty name, which the lookup refuses.
  const std::size_t name_start = part.find_first_not_of('~');
  const std::string_view rest =
      part.substr(name_start == std::string_view::npos ? part.size() : name_start);
  std::string_view name = rest;
  // An absent value is the empty view at the end of the option, so every
  // text of a rule points into its line.
  std::string_view value = rest.substr(rest.size());
  // Cuts at the first '=', so a value may contain more of them: "redirect=a=b" has the value
  // "a=b".
  if (const std::size_t equals = rest.find('='); equals != std::string_view::npos) {
    name = rest.substr(0, equals);
    value = rest.substr(equals + 1);
  }

  const OptionName* entry = find_option(name);
  // An empty part ends here too, so a stray comma as in "script,,image", or a '$' with nothing
  // after it, refuses the rule.
  if (entry == nullptr) return NetworkFilterError::kUnknownOption;
  // Tested before the value is looked at: "~redirect" without a value reports the negation, not
  // the missing resource.
  if (negated && entry->negation == NegationKind::kRefused) return entry->negated_error;

  NetworkFilterOption option;
  option.kind = entry->kind;
  option.positive = !(negated && entry->negation == NegationKind::kFlag);
  switch (entry->value) {
    case ValueKind::kNone:
      break;  // a value given to such an option is ignored
    case ValueKind::kDomains: {
      auto domains = abstract_network::parse_pipe_delimited_domains(value);
      if (!domains) return domains.error();
      option.domains = std::move(*domains);
      break;
    }
    case ValueKind::kText:
      option.value = value;
      break;
    case ValueKind::kResource:
      if (value.empty()) return NetworkFilterError::kRedirectWithoutResource;
      option.value = value;
      break;
    case ValueKind::kCsp:
      if (!value.empty()) option.value = value;
      break;
    case ValueKind::kParam:
      // is_valid_param refuses an empty name as well; testing for it first keeps the two error
      // codes apart.
      if (value.empty()) return NetworkFilterError::kRemoveparamWithoutName;
      if (!abstract_network::is_valid_param(value)) return NetworkFilterError::kRemoveparamNameInvalid;
      option.value = value;
      break;
    case ValueKind::kMethods: {
      if (value.empty()) return NetworkFilterError::kUnknownOption;
      auto methods = parse_methods(value);
      if (!methods) return methods.error();
      option.methods = std::move(*methods);
      break;
    }
  }
  return option;
}

}  // namespace

Expected<AbstractNetworkFilter, NetworkFilterError> AbstractNetworkFilter::parse(std::string_view line) {
  AbstractNetworkFilter result;
  std::size_t position = 0;
  if (line.size() >= 2 && line[0] == '@' && line[1] == '@') {
    result.exception = true;
    position = 2;
  }

  // Without a '$', or when the '$' belongs to an expression, `end` stays at the line's end and
  // `options` stays absent.
  std::size_t end = line.size();
  if (const std::size_t dollar = line.rfind('$'); dollar != std::string_view::npos && dollar >= position) {
    auto options = abstract_network::parse_filter_options(line.substr(dollar + 1));
    // "/-foo$/": the '$' ends the expression, there are no options. Only a
    // line whose options text is the closing slash alone reads so, since
    // "/" is no option.
    const bool expression_ends_in_dollar = !options && dollar + 2 == line.size() &&
                                           line.back() == '/' && line[position] == '/' &&
                                           dollar > position;
    // For "/-foo$/" the '$' is at 5 and the size is 7, so 5 + 2 == 7 holds and the closing "/" has
    // already failed as an option. The '$' then stays in the pattern.
    if (!expression_ends_in_dollar) {
      if (!options) return options.error();
      end = dollar;
      result.options = std::move(*options);
    }
  }

  const std::string_view pattern = line.substr(position, end - position);
  // The double bar must be tested before the single one, or every "||" rule would be taken as
  // left-anchored with a stray '|' in its pattern.
  if (pattern.size() >= 2 && pattern[0] == '|' && pattern[1] == '|') {
    result.anchor = AnchorKind::kHostname;
    position += 2;
  } else if (!pattern.empty() && pattern[0] == '|') {
    result.anchor = AnchorKind::kLeft;
    position += 1;
  }
  // `position < end` stops one bar from serving twice: for the line "|" the left anchor moves
  // position to 1, equal to end, so no right anchor is set. It also keeps end - 1 from wrapping on
  // an empty line.
  if (position < end && line[end - 1] == '|') {
    result.right_anchor = true;
    --end;
  }
  // The offsets count from the start of the line, markers included: "||ads.com^$script" gives 2
  // and 10, which covers "ads.com^". They may be equal, meaning an empty pattern.
  result.pattern_start = position;
  result.pattern_end = end;
  return result;
}

namespace abstract_network {

// Commas are cut before any option is read, so no value can contain one: in "redirect=a,b" the "b"
// is looked up as an option of its own.
Expected<std::vector<NetworkFilterOption>, NetworkFilterError> parse_filter_options(
    std::string_view options_text) {
  std::vector<NetworkFilterOption> options;
  NetworkFilterError error = NetworkFilterError::kUnknownOption;
  const bool ok = for_each_piece(options_text, ',', [&](std::string_view part) {
    auto option = parse_option(part);
    if (!option) {
      // The visitor can only answer true or false, so the reason is carried out through `error`.
      // The starting value is never returned, because `ok` is false only after this assignment.
      error = option.error();
      return false;
    }
    options.push_back(std::move(*option));
    return true;
  });
  if (!ok) return error;
  return options;
}

Expected<std::vector<DomainEntry>, NetworkFilterError> parse_pipe_delimited_domains(
    std::string_view value) {
  std::vector<DomainEntry> entries;
  for_each_piece(value, '|', [&](std::string_view text) {
    DomainEntry entry;
    if (!text.empty() && text.front() == '~') {
      entry.positive = false;
      text.remove_prefix(1);
    }
    // Regular-expression forms are not supported as domains.
    if (!text.empty() && text.front() == '/' && text.back() == '/') return true;
    entry.text = text;
    entries.push_back(entry);
    return true;
  });
  // An empty value does not end here: "domain=" gives one piece, kept as an entry with empty text.
  // Only a list made up entirely of dropped forms, such as "/a/|~/b/", does.
  if (entries.empty()) return NetworkFilterError::kNoUsableDomain;
  return entries;
}

bool is_valid_param(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    // Explicit ranges keep the answer independent of the locale and refuse bytes above ASCII:
    // "utm_source" passes, "utm*" does not.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace abstract_network
}  // namespace tirn
