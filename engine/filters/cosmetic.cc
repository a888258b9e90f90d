/*
 * Parses a cosmetic filter line into domain hashes, a selector and an optional action, and hashes
 * the label suffixes of a page host for lookup. `parse` cuts the line at its first two '#', gives
 * a non-empty left part to `parse_before_sharp` and a non-script right part to
 * `parse_after_sharp_nonscript`, then joins the results with the mask. The first error met is
 * returned at once, so the order of the checks decides which error a faulty line reports. Rule
 * domains and page hosts go through the same hash, so the two sides can be compared without
 * keeping the names.
 */
#include "engine/filters/cosmetic.h"

#include <algorithm>
#include <cassert>

#include "engine/resources/scriptlet_args.h"
#include "engine/utils/idna.h"
#include "engine/utils/seahash.h"
#include "engine/utils/unicode_text.h"

namespace tirn {

namespace {

// The cast matters where plain char is signed: bytes from 0x80 up would be negative there and
// never pass the comparison.
bool has_non_ascii_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool starts_with_quote_or_slash(std::string_view text) {
  return !text.empty() && (text.front() == '"' || text.front() == '\'' || text.front() == '/');
}

// An empty list becomes an absent one, so testing the optional alone tells whether the rule names
// such a domain; the exception check in `parse` and `hidden_generic_rule` rely on this.
std::optional<std::vector<std::uint64_t>> finish_list(std::vector<std::uint64_t> hashes) {
  if (hashes.empty()) return std::nullopt;
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

}  // namespace

Expected<CosmeticFilterAction, CosmeticFilterError> CosmeticFilterAction::new_style(
    std::string_view style) {
  return CosmeticFilterAction{Kind::kStyle, std::string(style)};
}

Expected<CosmeticFilterAction, CosmeticFilterError> CosmeticFilterAction::new_remove_attr(
    std::string_view attr) {
  if (starts_with_quote_or_slash(attr)) return CosmeticFilterError::kUnsupportedForm;
  return CosmeticFilterAction{Kind::kRemoveAttr, std::string(attr)};
}

Expected<CosmeticFilterAction, CosmeticFilterError> CosmeticFilterAction::new_remove_class(
    std::string_view cls) {
  if (starts_with_quote_or_slash(cls)) return CosmeticFilterError::kUnsupportedForm;
  return CosmeticFilterAction{Kind::kRemoveClass, std::string(cls)};
}

nlohmann::ordered_json CosmeticFilterAction::to_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  switch (kind) {
    case Kind::kRemove:
      out["type"] = "remove";
      // Returns before `arg` is written, so a removal has no "arg" key, while the other kinds
      // write it even when empty.
      return out;
    case Kind::kStyle:
      out["type"] = "style";
      break;
    case Kind::kRemoveAttr:
      out["type"] = "remove-attr";
      break;
    case Kind::kRemoveClass:
      out["type"] = "remove-class";
      break;
  }
  out["arg"] = arg;
  return out;
}

std::string_view CosmeticFilterOperator::json_name(Kind kind) {
  switch (kind) {
    case Kind::kCssSelector: return "css-selector";
    case Kind::kHasText: return "has-text";
    case Kind::kMatchesAttr: return "matches-attr";
    case Kind::kMatchesCss: return "matches-css";
    case Kind::kMatchesCssBefore: return "matches-css-before";
    case Kind::kMatchesCssAfter: return "matches-css-after";
    case Kind::kMatchesPath: return "matches-path";
    case Kind::kMinTextLength: return "min-text-length";
    case Kind::kUpward: return "upward";
    case Kind::kXpath: return "xpath";
  }
  return "css-selector";
}

nlohmann::ordered_json CosmeticFilterOperator::to_json() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["type"] = std::string(json_name(kind));
  out["arg"] = arg;
  return out;
}

std::string to_json_text(const nlohmann::ordered_json& value) {
  // The replace handler is needed because rule text is copied byte by byte and may be ill-formed
  // UTF-8, on which the default handler throws.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace css_validation {

Expected<std::vector<CosmeticFilterOperator>, CosmeticFilterError> validate_css_selector(
    std::string_view selector, bool /*procedural*/) {
  return std::vector<CosmeticFilterOperator>{
      {CosmeticFilterOperator::Kind::kCssSelector, std::string(selector)}};
}

}  // namespace css_validation

Expected<CosmeticFilter::DomainLists, CosmeticFilterError> CosmeticFilter::parse_before_sharp(
    std::string_view line, std::string_view before) {
  if (!line.empty() && line.front() == '[') return CosmeticFilterError::kBracketPrefix;

  std::vector<std::uint64_t> hostnames, not_hostnames, entities, not_entities;
  bool saw_regex_domain = false;
  std::size_t piece_start = 0;
  // With `<=` the piece after a trailing comma is visited too, and an empty `before` gives one
  // empty piece, which is skipped. For "a,b" the starts are 0 and 2, then 4 passes the size 3 and
  // ends the loop.
  while (piece_start <= before.size()) {
    std::size_t comma = before.find(',', piece_start);
    if (comma == std::string_view::npos) comma = before.size();
    std::string_view name = before.substr(piece_start, comma - piece_start);
    piece_start = comma + 1;
    if (name.empty()) continue;

    const bool negated = name.front() == '~';
    // Entity detection looks at the whole piece, '~' included.
    const bool entity = name.size() >= 2 && name.substr(name.size() - 2) == ".*";
    // "~a.*" becomes "a.*" here and "a" on the next step. Even the shortest such piece, "~.*",
    // keeps the two bytes that the suffix removal takes.
    if (negated) name.remove_prefix(1);
    if (entity) name.remove_suffix(2);  // still ends with ".*" after the '~' went

    // Stripping may have left nothing, as with "~", so emptiness is tested again before front(). A
    // regex domain is only skipped: "/x/,a.com" keeps a.com.
    if (!name.empty() && name.front() == '/') {
      saw_regex_domain = true;
      continue;
    }
    std::uint64_t hash;
    if (has_non_ascii_byte(name)) {
      const std::optional<std::string> ascii = host_to_ascii(name);
      // Unlike a regex domain, one name that cannot be converted refuses the whole line.
      if (!ascii || ascii->empty()) return CosmeticFilterError::kDomainNotConvertible;
      hash = seahash(*ascii);
    } else {
      hash = seahash(name);
    }
    if (entity) {
      (negated ? not_entities : entities).push_back(hash);
    } else {
      (negated ? not_hostnames : hostnames).push_back(hash);
    }
  }

  // With only regex domains all four lists would be absent, as in a rule that names no domain, and
  // the rule would lose its restriction to certain sites.
  if (saw_regex_domain && hostnames.empty() && not_hostnames.empty() && entities.empty() &&
      not_entities.empty()) {
    return CosmeticFilterError::kUnsupportedForm;
  }
  DomainLists lists;
  lists.hostnames = finish_list(std::move(hostnames));
  lists.not_hostnames = finish_list(std::move(not_hostnames));
  lists.entities = finish_list(std::move(entities));
  lists.not_entities = finish_list(std::move(not_entities));
  return lists;
}

Expected<CosmeticFilter::SelectorAndAction, CosmeticFilterError>
CosmeticFilter::parse_after_sharp_nonscript(std::string_view text) {
  if (!text.empty() && text.front() == '^') return CosmeticFilterError::kHtmlFilter;

  // The brace form: "selector { declarations }" or "selector { remove: true; }".
  if (!text.empty() && text.back() == '}') {
    // The last '{' opens the body, so earlier braces stay in the selector. A brace at 0 leaves no
    // selector to act on.
    const std::size_t brace = text.rfind('{');
    if (brace == std::string_view::npos || brace == 0) return CosmeticFilterError::kBadActionSyntax;
    const std::string_view selector = trim_unicode_whitespace_end(text.substr(0, brace));
    if (selector.empty()) return CosmeticFilterError::kBadActionSyntax;
    // The length leaves out both braces and cannot wrap, since '{' stands before the final '}'. In
    // "a {b}" the size is 5 and the brace at 2, which leaves one byte, "b".
    const std::string_view body =
        trim_unicode_whitespace(text.substr(brace + 1, text.size() - brace - 2));
    const std::size_t colon = body.find(':');
    if (colon != std::string_view::npos &&
        trim_unicode_whitespace(body.substr(0, colon)) == "remove") {
      std::string_view value = trim_unicode_whitespace(body.substr(colon + 1));
      // One ';' is dropped, so "true" and "true;" mean the same. A value other than true or false
      // falls through, and the whole body is kept as style text.
      if (!value.empty() && value.back() == ';') value.remove_suffix(1);
      if (value == "true") return SelectorAndAction{std::string(selector), CosmeticFilterAction::remove()};
      if (value == "false") return CosmeticFilterError::kBadActionSyntax;
    }
    return SelectorAndAction{std::string(selector),
                             CosmeticFilterAction{CosmeticFilterAction::Kind::kStyle, std::string(body)}};
  }

  // The operator forms; an earlier kind in this list wins wherever it stands.
  using Constructor = Expected<CosmeticFilterAction, CosmeticFilterError> (*)(std::string_view);
  struct Marker {
    std::string_view text;
    Constructor make;
  };
  // Table order decides, not position in the text: "p:remove-attr(x):style(y)" gives the selector
  // "p:remove-attr(x)" with the style "y". The shared signature, with an Expected result even for
  // styles, lets one table hold all three constructors.
  static constexpr Marker kMarkers[] = {
      {":style(", &CosmeticFilterAction::new_style},
      {":remove-attr(", &CosmeticFilterAction::new_remove_attr},
      {":remove-class(", &CosmeticFilterAction::new_remove_class},
  };
  for (const Marker& marker : kMarkers) {
    const std::size_t at = text.find(marker.text);
    if (at == std::string_view::npos) continue;
    // A marker that does not close at the end of the text is an error, not part of a plain
    // selector.
    if (text.back() != ')') return CosmeticFilterError::kBadActionSyntax;
    const std::size_t arg_start = at + marker.text.size();
    // The argument runs to the last ')', so inner parentheses survive. For "p:style(x)" the marker
    // is at 1, the argument starts at 8 and its length is 10 - 1 - 8 = 1.
    const std::string_view arg = text.substr(arg_start, text.size() - 1 - arg_start);
    auto action = marker.make(arg);
    if (!action) return action.error();
    return SelectorAndAction{std::string(text.substr(0, at)), std::move(*action)};
  }

  constexpr std::string_view kRemoveSuffix = ":remove()";
  if (text.size() >= kRemoveSuffix.size() &&
      text.substr(text.size() - kRemoveSuffix.size()) == kRemoveSuffix) {
    return SelectorAndAction{std::string(text.substr(0, text.size() - kRemoveSuffix.size())),
                             CosmeticFilterAction::remove()};
  }
  return SelectorAndAction{std::string(text), std::nullopt};
}

Expected<CosmeticFilter, CosmeticFilterError> CosmeticFilter::parse(std::string_view line,
                                                                    bool debug,
                                                                    PermissionMask permission) {
  const std::size_t first_sharp = line.find('#');
  if (first_sharp == std::string_view::npos) return CosmeticFilterError::kMissingMarker;
  const std::size_t second_sharp =
      first_sharp + 1 < line.size() ? line.find('#', first_sharp + 1) : std::string_view::npos;
  if (second_sharp == std::string_view::npos) return CosmeticFilterError::kUnsupportedForm;

  const bool generic = first_sharp == 0;
  // In "a.com#@#.ad" the sharps are at 5 and 7, so this is "@"; for "##" it is empty.
  const std::string_view between = line.substr(first_sharp + 1, second_sharp - first_sharp - 1);
  CosmeticFilterMask mask;
  bool procedural = false;
  if (!between.empty() && between.front() == '@') {
    if (generic) return CosmeticFilterError::kExceptionWithoutDomain;
    mask.bits |= CosmeticFilterMask::kUnhide;
    if (between == "@?") {
      procedural = true;
    } else if (between != "@") {
      return CosmeticFilterError::kUnsupportedForm;
    }
  } else if (between == "?") {
    procedural = true;
  } else if (!between.empty()) {
    return CosmeticFilterError::kUnsupportedForm;
  }

  CosmeticFilter filter;
  if (!generic) {
    auto lists = parse_before_sharp(line, line.substr(0, first_sharp));
    if (!lists) return lists.error();
    filter.hostnames = std::move(lists->hostnames);
    filter.not_hostnames = std::move(lists->not_hostnames);
    filter.entities = std::move(lists->entities);
    filter.not_entities = std::move(lists->not_entities);
  }

  const std::string_view after = line.substr(second_sharp + 1);
  const std::string_view trimmed = trim_unicode_whitespace(after);
  if (trimmed.empty()) return CosmeticFilterError::kNothingAfterMarker;

  constexpr std::string_view kScriptPrefix = "+js(";
  // Five bytes are the prefix and its ')', so the script length below cannot wrap; "+js()" gives
  // an empty script. The untrimmed text is tested, so "+js(" must follow the marker directly.
  if (after.size() >= 5 && after.substr(0, kScriptPrefix.size()) == kScriptPrefix &&
      line.back() == ')') {
    if (generic) return CosmeticFilterError::kScriptWithoutDomain;
    const std::string_view script =
        after.substr(kScriptPrefix.size(), after.size() - kScriptPrefix.size() - 1);
    // Parsing serves only as a check here: the result is dropped and the rule keeps the raw script
    // text.
    if (!resource_storage::parse_scriptlet_args(script)) {
      return CosmeticFilterError::kBadScriptArguments;
    }
    filter.selector = {{CosmeticFilterOperator::Kind::kCssSelector, std::string(script)}};
    mask.bits |= CosmeticFilterMask::kScriptInject;
  } else {
    auto parsed = parse_after_sharp_nonscript(trimmed);
    if (!parsed) return parsed.error();
    // The '?' mark goes no further than this call; the filter does not record it, so without debug
    // "a.com#?#b" and "a.com##b" give equal rules.
    auto selector = css_validation::validate_css_selector(parsed->selector, procedural);
    if (!selector) return selector.error();
    // Tested after the action is parsed, so a malformed action on a line without domains reports
    // its own error first.
    if (parsed->action && generic) return CosmeticFilterError::kActionWithoutDomain;
    filter.selector = std::move(*selector);
    filter.action = std::move(parsed->action);
  }

  if (mask.contains(CosmeticFilterMask::kUnhide) && (filter.not_hostnames || filter.not_entities)) {
    return CosmeticFilterError::kNegatedException;
  }
  filter.mask = mask;
  if (debug) filter.raw_line = std::string(line);
  filter.permission = permission;
  return filter;
}

std::optional<std::string_view> CosmeticFilter::plain_css_selector() const {
  assert(!selector.empty());
  if (selector.size() == 1 && selector.front().kind == CosmeticFilterOperator::Kind::kCssSelector) {
    // The view points into this filter and must not outlive it. A script rule gets here too, since
    // its text is held in a css-selector step; `is_script_inject` tells them apart.
    return std::string_view(selector.front().arg);
  }
  return std::nullopt;
}

std::optional<CosmeticFilter> CosmeticFilter::hidden_generic_rule() const {
  if (hostnames || entities || action || is_script_inject()) return std::nullopt;
  if (!not_hostnames && !not_entities) return std::nullopt;
  // The copy keeps mask, permission and raw line: "~a.com##.ad" yields a twin that acts like
  // "##.ad". `parse` refuses exceptions with exclusions, so a twin of a parsed rule never has the
  // unhide flag.
  CosmeticFilter twin = *this;
  twin.not_hostnames.reset();
  twin.not_entities.reset();
  return twin;
}

std::vector<std::uint64_t> get_hashes_from_labels(std::string_view host, std::size_t end,
                                                  std::size_t start) {
  std::vector<std::uint64_t> hashes;
  end = std::min(end, host.size());
  if (end == 0) return hashes;
  std::size_t position = std::min(start, end);
  while (true) {
    // rfind includes its start position, so the search begins one byte left of the last dot. At 0,
    // as after a leading dot, the subtraction would wrap to npos and search the whole host again
    // without end.
    const std::size_t dot = position == 0 ? std::string_view::npos : host.rfind('.', position - 1);
    if (dot == std::string_view::npos) {
      hashes.push_back(seahash(host.substr(0, end)));
      return hashes;
    }
    hashes.push_back(seahash(host.substr(dot + 1, end - dot - 1)));
    position = dot;
  }
}

}  // namespace tirn
