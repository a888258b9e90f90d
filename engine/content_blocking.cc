/*
 * Turns parsed filter rules into content-blocker rules and writes them as JSON. A network rule
 * passes a chain of refusal checks, then has its url filter, domains, types and action filled in,
 * and may leave as two rules. A hiding rule takes its sites from the host part of its raw text and
 * its action from its selector. Hiding exceptions take a separate path: they are gathered first
 * and then narrow the hiding rules that share their selector. The regular expressions, built on
 * first use, are the only state that outlives a call.
 */
#include "engine/content_blocking.h"

#include <re2/re2.h>

#include <algorithm>
#include <map>

#include "engine/utils/idna.h"
#include "engine/utils/unicode_text.h"

namespace tirn {

namespace {

using Mask = NetworkFilterMask;
using Features = NetworkFilterFeaturesMask;

constexpr std::string_view kHostPrefix = "^[^:]+:(//)?([^/]+\\.)?";

// The three rewrites of a pattern text, compiled once (function-local
// statics are initialised exactly once, also under concurrent first use).
// Latin-1 mode: the texts are matched as bytes, whatever their encoding.
const RE2& trailing_separator() {
  static const RE2 re("\\^$", RE2::Latin1);
  return re;
}
const RE2& special_chars() {
  // The star is not in this set, so it passes through the escaping untouched and is still there
  // for replace_wildcards to find.
  static const RE2 re("([.+?^${}()|\\[\\]\\\\])", RE2::Latin1);
  return re;
}
const RE2& replace_wildcards() {
  static const RE2 re("\\*", RE2::Latin1);
  return re;
}

std::string escape_special_chars(std::string_view text) {
  std::string out(text);
  RE2::GlobalReplace(&out, special_chars(), "\\\\\\1");
  return out;
}

std::string process_pattern(std::string_view text) {
  std::string out(text);
  RE2::GlobalReplace(&out, trailing_separator(), "");
  RE2::GlobalReplace(&out, special_chars(), "\\\\\\1");
  RE2::GlobalReplace(&out, replace_wildcards(), ".*");
  return out;
}

bool all_ascii(const std::optional<std::vector<std::string>>& list) {
  return !list || std::all_of(list->begin(), list->end(),
                              [](const std::string& entry) { return is_ascii(entry); });
}

// The url filter of a rule without a host part: the scheme its flags allow.
std::optional<std::string_view> scheme_prefix(Mask mask, bool alone) {
  // With alone set, the result is the whole url filter, so it must name a scheme. Otherwise a
  // pattern follows: a single scheme then ends in .* so that the pattern may stand anywhere after
  // it, while http together with https gets no prefix, since an unanchored pattern already matches
  // anywhere.
  const bool http = mask.contains(Mask::kFromHttp);
  const bool https = mask.contains(Mask::kFromHttps);
  if (http && https) return alone ? "^https?://" : "";
  if (http) return alone ? "^http://" : "^http://.*";
  if (https) return alone ? "^https://" : "^https://.*";
  if (mask.contains(Mask::kFromWebsocket)) return alone ? "^wss?://" : "^wss?://.*";
  return std::nullopt;
}

struct DomainLists {
  std::vector<std::string> included;
  std::vector<std::string> excluded;
  bool skipped = false;
};

// The host part of a cosmetic rule ("a.com,~b.com,c.*##...") as content-rule
// domain entries. Entities and /regex/ entries cannot be expressed and are
// skipped; so is an entry that does not convert or converts to nothing (the
// web engine refuses an empty domain). A skipped entry is noted, so that a
// rule left without hosts is refused rather than widened to every site.
DomainLists cosmetic_domains(std::string_view raw_line) {
  DomainLists lists;
  const std::string_view hosts = raw_line.substr(0, raw_line.find('#'));
  std::size_t start = 0;
  // The comparison is <= so that an empty host part or a trailing comma still gives one last empty
  // entry, which is skipped; start then moves one past the end and stops the loop. A substr that
  // starts exactly at the size is still valid.
  while (start <= hosts.size()) {
    std::size_t comma = hosts.find(',', start);
    if (comma == std::string_view::npos) comma = hosts.size();
    std::string_view entry = hosts.substr(start, comma - start);
    start = comma + 1;
    if (entry.empty()) continue;
    const bool negated = entry.front() == '~';
    if (negated) entry.remove_prefix(1);
    if ((entry.size() >= 2 && entry.substr(entry.size() - 2) == ".*") ||
        (!entry.empty() && entry.front() == '/')) {
      lists.skipped = true;
      continue;
    }
    const std::optional<std::string> ascii = host_to_ascii(entry);
    if (!ascii || ascii->empty()) {
      lists.skipped = true;
      continue;
    }
    (negated ? lists.excluded : lists.included).push_back("*" + *ascii);
  }
  return lists;
}

// True when every host that the entry "*D" covers is covered by the
// exception host H too: D is H or a subdomain of it.
bool entry_inside(std::string_view entry, std::string_view host) {
  const std::string_view domain = entry.substr(1);
  if (domain == host) return true;
  // The byte before the matching tail must be a dot. For host example.com, shop.example.com has a
  // dot at index 4 and is inside, while badexample.com has a 'd' at index 2 and is not.
  return domain.size() > host.size() && domain.substr(domain.size() - host.size()) == host &&
         domain[domain.size() - host.size() - 1] == '.';
}

}  // namespace

std::string_view cb_type_name(CbType type) {
  switch (type) {
    case CbType::kBlock: return "block";
    case CbType::kBlockCookies: return "block-cookies";
    case CbType::kCssDisplayNone: return "css-display-none";
    case CbType::kIgnorePreviousRules: return "ignore-previous-rules";
    case CbType::kMakeHttps: return "make-https";
  }
  return "block";
}

std::string_view cb_resource_type_name(CbResourceType type) {
  switch (type) {
    case CbResourceType::kDocument: return "document";
    case CbResourceType::kImage: return "image";
    case CbResourceType::kStyleSheet: return "style-sheet";
    case CbResourceType::kScript: return "script";
    case CbResourceType::kFont: return "font";
    case CbResourceType::kRaw: return "raw";
    case CbResourceType::kSvgDocument: return "svg-document";
    case CbResourceType::kMedia: return "media";
    case CbResourceType::kPopup: return "popup";
  }
  return "document";
}

std::string_view cb_load_type_name(CbLoadType type) {
  return type == CbLoadType::kFirstParty ? "first-party" : "third-party";
}

bool CbRule::is_ascii() const {
  // The qualified name is needed: inside this member a plain is_ascii would find the member
  // itself, which takes no argument.
  if (action.selector && !tirn::is_ascii(*action.selector)) return false;
  return tirn::is_ascii(trigger.url_filter) && all_ascii(trigger.if_domain) &&
         all_ascii(trigger.unless_domain) && all_ascii(trigger.if_top_url) &&
         all_ascii(trigger.unless_top_url);
}

// An ordered_json object keeps its keys in the order they are assigned, so the order of the
// statements here is the order in the text. An optional field without a value gets no key at all
// rather than a null.
nlohmann::ordered_json CbRule::to_json() const {
  using Json = nlohmann::ordered_json;
  Json action_json = Json::object();
  action_json["type"] = std::string(cb_type_name(action.type));
  if (action.selector) action_json["selector"] = *action.selector;

  Json trigger_json = Json::object();
  trigger_json["url-filter"] = trigger.url_filter;
  if (trigger.url_filter_is_case_sensitive) {
    trigger_json["url-filter-is-case-sensitive"] = *trigger.url_filter_is_case_sensitive;
  }
  if (trigger.if_domain) trigger_json["if-domain"] = *trigger.if_domain;
  if (trigger.unless_domain) trigger_json["unless-domain"] = *trigger.unless_domain;
  if (trigger.resource_type) {
    Json types = Json::array();
    for (CbResourceType type : *trigger.resource_type) {
      types.push_back(std::string(cb_resource_type_name(type)));
    }
    trigger_json["resource-type"] = std::move(types);
  }
  if (!trigger.load_type.empty()) {
    Json loads = Json::array();
    for (CbLoadType load : trigger.load_type) loads.push_back(std::string(cb_load_type_name(load)));
    trigger_json["load-type"] = std::move(loads);
  }
  if (trigger.if_top_url) trigger_json["if-top-url"] = *trigger.if_top_url;
  if (trigger.unless_top_url) trigger_json["unless-top-url"] = *trigger.unless_top_url;

  Json rule = Json::object();
  rule["action"] = std::move(action_json);
  rule["trigger"] = std::move(trigger_json);
  return rule;
}

// The checks run from the top and the first that applies gives the reason. Missing raw text comes
// first because the domain step further down reads raw_line without testing it again.
Expected<CbRuleEquivalent, CbRefusal> CbRuleEquivalent::try_from(const NetworkFilter& rule) {
  const Mask mask = rule.mask;
  if (!rule.raw_line) return CbRefusal::kNoRawText;
  if (rule.features.contains(Features::kHasRedirect)) return CbRefusal::kRedirect;
  if (rule.features.contains(Features::kGenericHide)) return CbRefusal::kGenericHide;
  if (rule.features.contains(Features::kCsp)) return CbRefusal::kCsp;
  if (mask.contains(Mask::kIsCompleteRegex)) return CbRefusal::kCompleteRegex;
  if (rule.features.contains(Features::kRemoveparam)) return CbRefusal::kRemoveparam;
  if (rule.pattern.is_any_of()) return CbRefusal::kAnyOfPattern;
  if (rule.opt_to_domains || rule.opt_not_to_domains) return CbRefusal::kToDomains;

  CbRule out;
  const bool third = mask.contains(Mask::kThirdParty);
  const bool first = mask.contains(Mask::kFirstParty);
  // A rule with both party flags, or with neither, keeps load_type empty and so applies to both
  // parties.
  if (third && !first) out.trigger.load_type = {CbLoadType::kThirdParty};
  if (first && !third) out.trigger.load_type = {CbLoadType::kFirstParty};

  // The url filter.
  const bool has_pattern = rule.pattern.is_simple();
  const bool has_host = mask.contains(Mask::kIsHostnameAnchor) && rule.hostname.has_value();
  std::string url_filter;
  if (has_host) {
    url_filter = std::string(kHostPrefix) + escape_special_chars(rule.hostname->view());
    if (has_pattern) {
      if (mask.contains(Mask::kWildcardAfterHostname)) url_filter += ".*";
      url_filter += process_pattern(rule.pattern.simple());
      // Added after process_pattern, which would have escaped the dollar into a literal character.
      if (mask.contains(Mask::kIsRightAnchor)) url_filter += "$";
    }
  } else if (has_pattern) {
    if (mask.contains(Mask::kIsLeftAnchor)) {
      url_filter = "^" + process_pattern(rule.pattern.simple());
    } else {
      const auto prefix = scheme_prefix(mask, false);
      if (!prefix) return CbRefusal::kNoScheme;
      url_filter = std::string(*prefix) + process_pattern(rule.pattern.simple());
    }
    if (mask.contains(Mask::kIsRightAnchor)) url_filter += "$";
  } else {
    const auto scheme = scheme_prefix(mask, true);
    if (!scheme) return CbRefusal::kNoScheme;
    url_filter = std::string(*scheme);
  }
  // The compiler refuses an empty url filter ("^$image" leaves nothing of
  // its pattern), and that one refusal would fail the whole list.
  if (url_filter.empty()) return CbRefusal::kEmptyUrlFilter;
  out.trigger.url_filter = std::move(url_filter);

  // Domains, read again from the text: the rule stores only their hashes.
  if (rule.opt_domains || rule.opt_not_domains) {
    const std::string_view raw = rule.raw_line->view();
    const std::size_t dollar = raw.find('$');
    // The search begins at the first '$', so that a "domain=" in the address part before it is not
    // taken for the option.
    const std::size_t option =
        dollar == std::string_view::npos ? std::string_view::npos : raw.find("domain=", dollar);
    if (option == std::string_view::npos) return CbRefusal::kNoDomainOption;
    // Seven is the length of "domain="; the value then runs to the next comma, where another
    // option starts, or to the end of the line.
    std::string_view value = raw.substr(option + 7);
    value = value.substr(0, value.find(','));
    DomainLists lists;
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t bar = value.find('|', start);
      if (bar == std::string_view::npos) bar = value.size();
      std::string_view piece = value.substr(start, bar - start);
      start = bar + 1;
      const bool negated = !piece.empty() && piece.front() == '~';
      if (negated) piece.remove_prefix(1);
      if (!piece.empty() && piece.front() == '/') {
        lists.skipped = true;
        continue;
      }
      std::string domain = unicode_lowercase(piece);
      if (!tirn::is_ascii(domain)) {
        const std::optional<std::string> ascii = host_to_ascii(domain);
        // Not marked as skipped, so a list in which nothing converted ends as kNoDomainLeft, while
        // a single regex entry makes it kOnlyRegexDomains.
        if (!ascii) continue;
        domain = *ascii;
      }
      // An empty piece ("a.com|", "||") names no domain, and the web
      // engine's compiler refuses a bare "*"; leave it out.
      if (domain.empty()) continue;
      (negated ? lists.excluded : lists.included).push_back("*" + domain);
    }
    if (!lists.included.empty() && !lists.excluded.empty()) return CbRefusal::kMixedDomains;
    if (lists.included.empty() && lists.excluded.empty()) {
      // Either every entry was a /regex/ or none converted: without its
      // domain restriction the rule would apply everywhere.
      return lists.skipped ? CbRefusal::kOnlyRegexDomains : CbRefusal::kNoDomainLeft;
    }
    if (!lists.included.empty()) out.trigger.if_domain = std::move(lists.included);
    if (!lists.excluded.empty()) out.trigger.unless_domain = std::move(lists.excluded);
  }

  // Resource types.
  if (!mask.contains(Mask::kFromNetworkTypes)) {
    std::set<CbResourceType> types;
    if (mask.contains(Mask::kFromImage)) types.insert(CbResourceType::kImage);
    if (mask.contains(Mask::kFromMedia)) types.insert(CbResourceType::kMedia);
    if (mask.contains(Mask::kFromScript)) types.insert(CbResourceType::kScript);
    if (mask.contains(Mask::kFromStylesheet)) types.insert(CbResourceType::kStyleSheet);
    if (mask.contains(Mask::kFromSubdocument)) types.insert(CbResourceType::kDocument);
    if (mask.contains(Mask::kFromXmlHttpRequest)) types.insert(CbResourceType::kRaw);
    if (mask.contains(Mask::kFromFont)) types.insert(CbResourceType::kFont);
    // An empty list is refused by the web engine's compiler, and leaving the
    // key out would widen the rule to every type.
    if (types.empty()) return CbRefusal::kNoConvertibleTypes;
    out.trigger.resource_type = std::move(types);
  }

  // The exception action cancels only rules that stand earlier in the list, so a converted
  // exception has to be placed after the blocking rules it should lift.
  out.action.type = mask.contains(Mask::kIsException) ? CbType::kIgnorePreviousRules : CbType::kBlock;
  if (mask.contains(Mask::kMatchCase)) out.trigger.url_filter_is_case_sensitive = true;
  if (!out.is_ascii()) return CbRefusal::kNonAscii;

  CbRuleEquivalent equivalent;
  const auto& types = out.trigger.resource_type;
  if (out.trigger.load_type.empty() && types && types->count(CbResourceType::kDocument) &&
      types->size() > 1) {
    // The copy must be taken before the erase below, while out still holds all types. For image
    // and subdocument without a party flag, the result is one image rule for both parties and one
    // document rule for third parties only. A rule for documents alone is not split and keeps both
    // parties.
    CbRule documents = out.clone();
    documents.trigger.resource_type = std::set<CbResourceType>{CbResourceType::kDocument};
    documents.trigger.load_type = {CbLoadType::kThirdParty};
    out.trigger.resource_type->erase(CbResourceType::kDocument);
    equivalent.rules.push_back(std::move(out));
    equivalent.rules.push_back(std::move(documents));
  } else {
    equivalent.rules.push_back(std::move(out));
  }
  return equivalent;
}

Expected<CbRule, CbRefusal> CbRule::try_from(const CosmeticFilter& rule) {
  if (rule.action) return CbRefusal::kHasAction;
  if (rule.is_script_inject()) return CbRefusal::kScriptInject;
  if (!rule.raw_line) return CbRefusal::kNoRawText;
  if (rule.is_unhide()) return CbRefusal::kException;

  // Three cases follow: ##.ad has no hosts and hides everywhere, c.*,a.com##.ad keeps only *a.com,
  // and c.*##.ad has lost its one host and is refused.
  DomainLists lists = cosmetic_domains(*rule.raw_line);
  if (!lists.included.empty() && !lists.excluded.empty()) return CbRefusal::kMixedDomains;
  // Skipped entries (entities, regexes) with nothing else left: the rule
  // would otherwise hide everywhere.
  if (lists.included.empty() && lists.skipped && lists.excluded.empty()) {
    return CbRefusal::kOnlyRegexDomains;
  }
  const std::optional<std::string_view> selector = rule.plain_css_selector();
  if (!selector) return CbRefusal::kNotPlainSelector;

  CbRule out;
  out.action.type = CbType::kCssDisplayNone;
  out.action.selector = std::string(*selector);
  out.trigger.url_filter = ".*";
  if (!lists.included.empty()) out.trigger.if_domain = std::move(lists.included);
  if (!lists.excluded.empty()) out.trigger.unless_domain = std::move(lists.excluded);
  if (!out.is_ascii()) return CbRefusal::kNonAscii;
  return out;
}

namespace content_blocking {

CbRule ignore_previous_fp_documents() {
  CbRule rule;
  rule.action.type = CbType::kIgnorePreviousRules;
  rule.trigger.url_filter = ".*";
  rule.trigger.resource_type = std::set<CbResourceType>{CbResourceType::kDocument};
  rule.trigger.load_type = {CbLoadType::kFirstParty};
  return rule;
}

// Works in two passes. The first sorts the input into converted hiding rules and exceptions keyed
// by selector, the second applies the exceptions, so an exception also reaches hiding rules that
// stand before it in the input. The text pointers point into rules, which must stay unchanged
// during the call; texts is appended to and not cleared.
std::vector<CbRule> convert_cosmetic_rules(const std::vector<CosmeticFilter>& rules,
                                           std::vector<std::string>* texts) {
  struct Converted {
    CbRule rule;
    const std::string* text;
  };
  std::vector<Converted> hiding;
  // Selector -> the exception rules for it, each with its hosts.
  std::map<std::string, std::vector<std::pair<std::vector<std::string>, const std::string*>>>
      exceptions;
  for (const CosmeticFilter& rule : rules) {
    if (rule.is_unhide()) {
      const std::optional<std::string_view> selector = rule.plain_css_selector();
      if (!rule.raw_line || rule.action || rule.is_script_inject() || !selector) continue;
      DomainLists lists = cosmetic_domains(*rule.raw_line);
      if (lists.included.empty()) continue;
      std::vector<std::string> hosts;
      // entry_inside compares against bare host names, so the leading star comes off here; it is
      // put back where a host goes into unless_domain.
      for (const std::string& entry : lists.included) hosts.push_back(entry.substr(1));
      exceptions[std::string(*selector)].emplace_back(std::move(hosts), &*rule.raw_line);
      continue;
    }
    auto converted = CbRule::try_from(rule);
    if (converted) hiding.push_back({std::move(*converted), &*rule.raw_line});
  }

  std::vector<CbRule> out;
  std::vector<const std::string*> used_exceptions;
  for (Converted& converted : hiding) {
    CbTrigger& trigger = converted.rule.trigger;
    const auto found = exceptions.find(*converted.rule.action.selector);
    bool keep = true;
    if (found != exceptions.end()) {
      for (const auto& [hosts, text] : found->second) {
        bool narrowed = false;
        for (const std::string& host : hosts) {
          if (trigger.if_domain) {
            auto& entries = *trigger.if_domain;
            // With *example.com and *shop.example.com listed, an exception for shop.example.com
            // removes only the second entry; one for example.com removes both.
            const auto removed = std::remove_if(entries.begin(), entries.end(),
                                                [&](const std::string& entry) {
                                                  return entry_inside(entry, host);
                                                });
            // Read before the erase, which invalidates the iterator; |= keeps the result of
            // earlier hosts.
            narrowed |= removed != entries.end();
            entries.erase(removed, entries.end());
          } else {
            if (!trigger.unless_domain) trigger.unless_domain.emplace();
            const std::string entry = "*" + host;
            // A host that is already excluded changes nothing, so it neither appears twice nor
            // counts the exception as used.
            if (std::find(trigger.unless_domain->begin(), trigger.unless_domain->end(), entry) ==
                trigger.unless_domain->end()) {
              trigger.unless_domain->push_back(entry);
              narrowed = true;
            }
          }
        }
        // The pointers are compared, not the texts: one exception that narrows several hiding
        // rules is reported once, while two separate rules with equal text are each reported.
        if (narrowed && texts &&
            std::find(used_exceptions.begin(), used_exceptions.end(), text) == used_exceptions.end()) {
          used_exceptions.push_back(text);
        }
      }
      // The emptied list stays in place until all exceptions have run; removing it earlier would
      // send later hosts to the unless_domain branch and turn the rule into one for every other
      // site.
      if (trigger.if_domain && trigger.if_domain->empty()) keep = false;
    }
    // The dropped rule's own text is not reported, though the exceptions that emptied it are.
    if (!keep) continue;
    if (texts) texts->push_back(*converted.text);
    out.push_back(std::move(converted.rule));
  }
  if (texts) {
    for (const std::string* text : used_exceptions) texts->push_back(*text);
  }
  return out;
}

std::string to_json_text(const std::vector<CbRule>& rules) {
  std::string out = "[";
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (i > 0) out += ',';
    // Qualified because the plain name would find this function, which takes the whole list.
    out += tirn::to_json_text(rules[i].to_json());
  }
  out += ']';
  return out;
}

}  // namespace content_blocking
}  // namespace tirn
