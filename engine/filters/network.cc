/*
 * Turns the text of a network rule into a NetworkFilter and derives from it the identity and the
 * tokens used for indexing. AbstractNetworkFilter first splits the line; NetworkFilter::parse then
 * folds the options into the mask and features, divides the pattern into host part and remaining
 * text, and settles the defaults last. A hosts-file entry takes a shorter path to the same result
 * as "||host^". get_id and get_tokens only read the finished rule, and they rely on the parser
 * having sorted the hash lists and lowered the text. Most texts stay views into the line, so the
 * line must outlive the rule.
 */
#include "engine/filters/network.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "engine/utils/fxhash.h"
#include "engine/utils/idna.h"
#include "engine/utils/public_suffix.h"
#include "engine/utils/seahash.h"

namespace tirn {
namespace {

using Mask = NetworkFilterMask;
using Features = NetworkFilterFeaturesMask;
using OptionKind = NetworkFilterOption::Kind;

std::string to_base2(std::uint32_t bits) {
  // The loop below drops leading zeros by writing nothing until the first set bit, so 5 gives
  // "101". Without this case 0 would give an empty string.
  if (bits == 0) return "0";
  std::string out;
  for (int bit = 31; bit >= 0; --bit) {
    const bool on = (bits >> bit) & 1u;
    if (on || !out.empty()) out.push_back(on ? '1' : '0');
  }
  return out;
}

// The mask bit of a network type option (the eleven types).
std::uint32_t network_type_bit(OptionKind kind) {
  switch (kind) {
    case OptionKind::kImage: return Mask::kFromImage;
    case OptionKind::kMedia: return Mask::kFromMedia;
    case OptionKind::kObject: return Mask::kFromObject;
    case OptionKind::kOther: return Mask::kFromOther;
    case OptionKind::kPing: return Mask::kFromPing;
    case OptionKind::kScript: return Mask::kFromScript;
    case OptionKind::kStylesheet: return Mask::kFromStylesheet;
    case OptionKind::kSubdocument: return Mask::kFromSubdocument;
    case OptionKind::kWebsocket: return Mask::kFromWebsocket;
    case OptionKind::kXmlHttpRequest: return Mask::kFromXmlHttpRequest;
    case OptionKind::kFont: return Mask::kFromFont;
    // 0 changes nothing when parse ors it into its type sets.
    default: return 0;
  }
}

std::uint32_t method_bit(HttpMethod method) {
  switch (method) {
    case HttpMethod::kGet: return Mask::kMethodGet;
    case HttpMethod::kHead: return Mask::kMethodHead;
    case HttpMethod::kPost: return Mask::kMethodPost;
  }
  return 0;
}

// Characters a hosts-file host may not hold: these ASCII marks, or any
// Unicode white space. Ill-formed UTF-8 is left for the IDNA step to refuse.
bool has_invalid_host_chars(std::string_view host) {
  static constexpr std::string_view kMarks = "/^*!?$&(){}[]+=~|@,'\"><:;`";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(host.data());
  std::size_t i = 0;
  while (i < host.size()) {
    const std::uint8_t byte = bytes[i];
    if (byte < 0x80) {
      if (kMarks.find(static_cast<char>(byte)) != std::string_view::npos) return true;
      // Space and the range from tab to carriage return are the ASCII white space; the Unicode
      // test below sees only bytes from 0x80 up.
      if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) return true;
      ++i;
      continue;
    }
    // Decode one character from a window of at most four bytes, so offsets
    // stay small whatever the length of the text.
    const std::int32_t window = static_cast<std::int32_t>(std::min<std::size_t>(4, host.size() - i));
    std::int32_t used = 0;
    UChar32 c;
    // U8_NEXT moves `used` past the character and sets c negative for an ill-formed sequence. It
    // consumes at least one byte either way, so the loop ends. For U+3000 (E3 80 80) at the end of
    // the host, the window is 3, used becomes 3, and the host is refused as holding white space.
    U8_NEXT(bytes + i, used, window, c);
    if (c >= 0 && u_isUWhiteSpace(c)) return true;
    i += static_cast<std::size_t>(used);
  }
  return false;
}

std::string lower_ascii_letters(std::string_view text) { return ascii_lowercase(text); }

bool has_ascii_upper(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The position of the first '/', '^' or '*' (a plain loop: find_first_of
// would call memchr on the set for every byte), or npos.
std::size_t first_separator_or_wildcard(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' || text[i] == '^' || text[i] == '*') return i;
  }
  return std::string_view::npos;
}

// True when every byte is ASCII and none is an upper-case letter: the
// host's ASCII form is the host itself.
bool is_lower_ascii(std::string_view text) {
  // The bytes are read as unsigned char because, where char is signed, a byte from 0x80 up would
  // be negative and pass as ASCII.
  for (const unsigned char c : text) {
    if (c >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

// The host part in its ASCII form: a view when the conversion leaves it as
// it is (nearly every host, seen without making the converted copy), else
// an owned copy.
std::optional<FilterText> convert_host(std::string_view host) {
  // An empty host, as in "||/ads", also takes this path and stays an empty view.
  if (is_lower_ascii(host)) return FilterText::view_of(host);
  std::optional<std::string> ascii = host_to_ascii(host);
  if (!ascii) return std::nullopt;
  if (*ascii == host) return FilterText::view_of(host);
  return FilterText::owned(std::move(*ascii));
}

void hash_entries_into(const std::vector<DomainEntry>& entries, bool positive,
                       std::vector<std::uint64_t>& out) {
  for (const DomainEntry& entry : entries) {
    if (entry.positive == positive) out.push_back(seahash(entry.text));
  }
}

// Replaces `field` with the finished list, unless the list is empty.
void replace_if_present(std::optional<std::vector<std::uint64_t>>& field,
                        std::optional<std::vector<std::uint64_t>> list) {
  // A later option of the same kind replaces the list rather than adding to it. An option with no
  // entry of this polarity leaves the earlier list alone.
  if (list) field = std::move(list);
}

void tokenize_host(std::string_view host, bool wildcard_after_host, utils::TokenBuffer& buffer) {
  if (wildcard_after_host) {
    // "||example.*": the last label is the wildcard's, not a token of the host.
    const std::size_t last_dot = host.rfind('.');
    // Without a dot the whole host may be the start of a longer label, so it gives no token:
    // "||exam*" must also match "example". With one, "||example.*" arrives here as "example." and
    // is cut to "example", and "ads.exam" is cut to "ads".
    if (last_dot == std::string_view::npos) return;
    host = host.substr(0, last_dot);
  }
  utils::fast_tokenizer_no_regex(host, {}, buffer);
}

}  // namespace

std::string NetworkFilterMask::to_string() const { return to_base2(bits); }
std::string NetworkFilterFeaturesMask::to_string() const { return to_base2(bits); }

// Puts exactly one text in the list, which is what simple() relies on when it reads the front
// element.
FilterPart FilterPart::Simple(FilterText text) {
  FilterPart part;
  part.kind_ = Kind::kSimple;
  part.texts_.push_back(std::move(text));
  return part;
}

// The kind stays kAnyOf even for a list of one text or none, so callers must go by kind() and not
// by size().
FilterPart FilterPart::AnyOf(std::vector<FilterText> texts) {
  FilterPart part;
  part.kind_ = Kind::kAnyOf;
  part.texts_ = std::move(texts);
  return part;
}

// Works in three stages whose order matters: options fill the mask and the type and method sets,
// the pattern is split and trimmed, and then defaults are added and negations removed. The first
// refusal met is returned, so a line with several faults reports only one. The list options are
// ignored.
Expected<NetworkFilter, NetworkFilterError> NetworkFilter::parse(std::string_view line, bool debug,
                                                                 const ParseOptions& /*options*/) {
  auto first_pass = AbstractNetworkFilter::parse(line);
  if (!first_pass) return first_pass.error();
  const AbstractNetworkFilter& parsed = *first_pass;

  NetworkFilter filter;
  // Both schemes and both parties are on at the start; party options and bare scheme patterns
  // narrow them.
  Mask mask(Mask::kFromHttp | Mask::kFromHttps | Mask::kThirdParty | Mask::kFirstParty);
  if (parsed.exception) mask.set(Mask::kIsException);
  // Types and methods are gathered apart from the mask because options come in any order. Whether
  // a default applies, and what a negation removes, is known only after the last one.
  std::uint32_t positive_types = 0;
  std::uint32_t negative_types = 0;
  std::uint32_t positive_methods = 0;
  std::uint32_t negative_methods = 0;

  if (!parsed.options) {
    mask.set(Mask::kFromNetworkTypes);
  } else {
    const std::vector<NetworkFilterOption>& options = *parsed.options;
    const bool has_csp = std::any_of(options.begin(), options.end(),
                                     [](const auto& o) { return o.kind == OptionKind::kCsp; });
    const bool has_type = std::any_of(options.begin(), options.end(),
                                      [](const auto& o) { return o.is_type_option(); });
    // A csp rule sets its document type itself, so type options beside it are refused.
    if (has_csp && has_type) return NetworkFilterError::kCspWithResourceType;
    // The rule has a single modifier_option field, so a second modifier would overwrite the first.
    if (std::count_if(options.begin(), options.end(),
                      [](const auto& o) { return o.is_modifier_option(); }) > 1) {
      return NetworkFilterError::kSeveralModifierOptions;
    }

    for (const NetworkFilterOption& option : options) {
      switch (option.kind) {
        case OptionKind::kDomain: {
          std::vector<std::uint64_t> positive, negative;
          hash_entries_into(option.domains, true, positive);
          hash_entries_into(option.domains, false, negative);
          replace_if_present(filter.opt_domains, network::finish_hashed_domains(std::move(positive)));
          replace_if_present(filter.opt_not_domains,
                             network::finish_hashed_domains(std::move(negative)));
          break;
        }
        case OptionKind::kTo: {
          network::HashedToDomains hashed = network::hash_pipe_delimited_to_domains(option.domains);
          // The list and its flag change together. A later "to" option with only negated entries
          // leaves both as they were, so the flag keeps describing the stored list.
          if (hashed.to_domains) {
            filter.opt_to_domains = std::move(hashed.to_domains);
            // The flag describes the positive list the rule keeps.
            filter.to_suffixes_only = hashed.suffixes_only;
          }
          replace_if_present(filter.opt_not_to_domains, std::move(hashed.not_to_domains));
          break;
        }
        case OptionKind::kBadfilter:
          filter.features.set(Features::kBadFilter);
          break;
        case OptionKind::kImportant:
          mask.set(Mask::kIsImportant);
          break;
        case OptionKind::kMatchCase:
          mask.set(Mask::kMatchCase);
          break;
        case OptionKind::kThirdParty:
          // Each party option removes the opposite party: "third-party" leaves kThirdParty set,
          // and "~third-party" leaves kFirstParty set.
          mask.clear(option.positive ? Mask::kFirstParty : Mask::kThirdParty);
          break;
        case OptionKind::kFirstParty:
          mask.clear(option.positive ? Mask::kThirdParty : Mask::kFirstParty);
          break;
        case OptionKind::kTag:
          filter.tag = FilterText::view_of(option.value.value_or(std::string_view()));
          break;
        case OptionKind::kRedirect:
          // redirect sets both bits, redirect-rule only kHasRedirect; the second bit is how later
          // code tells the two apart. REQUIRES: the first pass gave the option a value, as it is
          // dereferenced unchecked here and for redirect-rule and removeparam.
          filter.features.set(Features::kHasRedirect | Features::kRedirectAlsoBlocks);
          filter.modifier_option = FilterText::view_of(*option.value);
          break;
        case OptionKind::kRedirectRule:
          filter.features.set(Features::kHasRedirect);
          filter.modifier_option = FilterText::view_of(*option.value);
          break;
        case OptionKind::kCsp:
          filter.features.set(Features::kCsp);
          // Goes straight into the mask and not into positive_types, so the defaults below still
          // see a rule without type options and add the network types as well.
          mask.set(Mask::kFromDocument);
          if (option.value) {
            filter.modifier_option = FilterText::view_of(*option.value);
          } else {
            filter.modifier_option.reset();
          }
          break;
        case OptionKind::kRemoveparam:
          filter.features.set(Features::kRemoveparam);
          filter.modifier_option = FilterText::view_of(*option.value);
          break;
        case OptionKind::kGenerichide:
          filter.features.set(Features::kGenericHide);
          break;
        case OptionKind::kDocument:
          positive_types |= Mask::kFromDocument;
          break;
        case OptionKind::kAll:
          positive_types |= Mask::kFromAllTypes;
          break;
        case OptionKind::kMethod:
          for (const MethodEntry& method : option.methods) {
            (method.positive ? positive_methods : negative_methods) |= method_bit(method.method);
          }
          break;
        default:  // the eleven network types
          (option.positive ? positive_types : negative_types) |= network_type_bit(option.kind);
          break;
      }
    }

    mask.set(positive_types);
    if (filter.features.contains(Features::kRemoveparam)) {
      // A removeparam rule without positive types gets only these three, not every network type.
      // With "removeparam=x,script" it applies to scripts alone.
      if ((positive_types & Mask::kFromAllTypes) == 0) {
        mask.set(Mask::kFromDocument | Mask::kFromSubdocument | Mask::kFromXmlHttpRequest);
      }
    } else if ((positive_types & Mask::kFromAllTypes) == 0 ||
               (negative_types & Mask::kFromNetworkTypes) != 0) {
      // Negated types are removed below, so "script,~image" applies to
      // every network type but images.
      mask.set(Mask::kFromNetworkTypes);
    }
  }

  // Anchors.
  if (parsed.anchor == AnchorKind::kHostname) mask.set(Mask::kIsHostnameAnchor);
  if (parsed.anchor == AnchorKind::kLeft) mask.set(Mask::kIsLeftAnchor);
  if (parsed.right_anchor) mask.set(Mask::kIsRightAnchor);

  const std::string_view pattern =
      line.substr(parsed.pattern_start, parsed.pattern_end - parsed.pattern_start);
  const bool pattern_has_wildcards = network::check_is_regex(pattern);
  if (pattern.empty()) {
    mask.clear(Mask::kIsRegex);
  } else {
    // Provisional: this looks at the whole pattern, host part included. It is set again below once
    // the host part and outer wildcards are gone.
    mask.set(Mask::kIsRegex, pattern_has_wildcards);
    // The size test keeps a lone "/" from counting as both the opening and the closing slash.
    if (pattern.size() > 1 && pattern.front() == '/' && pattern.back() == '/') {
      mask.set(Mask::kIsCompleteRegex);
    }
  }

  if (mask.contains(Mask::kMatchCase) && !mask.contains(Mask::kIsCompleteRegex)) {
    return NetworkFilterError::kMatchCaseNeedsRegex;
  }

  // Host part of a "||" rule, and the range [start, end) of the final pattern.
  std::optional<std::string_view> host;
  std::size_t start = 0;
  bool no_pattern = false;
  if (parsed.anchor == AnchorKind::kHostname) {
    if (pattern_has_wildcards) {
      // Never npos here, since the pattern is known to hold a '*' or '^'. That makes
      // pattern[separator] below valid. For "||example.com/ads*" it is 11, the slash, so the host
      // is "example.com" and the rest "/ads*".
      const std::size_t separator = first_separator_or_wildcard(pattern);
      // No host part and nothing after it but wildcards and separators
      // ("||^", "||*"): the rule would match every address.
      if (separator == 0 && pattern.find_first_not_of("*^") == std::string_view::npos) {
        return NetworkFilterError::kEmptyHostname;
      }
      host = pattern.substr(0, separator);
      if (pattern[separator] == '*') mask.set(Mask::kWildcardAfterHostname);
      const std::string_view rest = pattern.substr(separator);
      // In "||example.com^" the '^' only closes the host, so it becomes a right anchor and no
      // pattern text is kept. Any other rest has to match directly after the host, hence the left
      // anchor in the other branch.
      if (rest == "^") {
        mask.clear(Mask::kIsRegex);
        mask.set(Mask::kIsRightAnchor);
        no_pattern = true;
      } else {
        mask.set(Mask::kIsLeftAnchor);
        mask.set(Mask::kIsRegex, network::check_is_regex(rest));
        start = separator;
      }
    } else if (const std::size_t slash = pattern.find('/'); slash != std::string_view::npos) {
      // No wildcard in this branch: "||example.com/ads.js" gives the host "example.com" and the
      // pattern "/ads.js", slash included.
      host = pattern.substr(0, slash);
      start = slash;
      mask.set(Mask::kIsLeftAnchor);
    } else {
      // "||" and "||$script": no host part at all.
      if (pattern.empty()) return NetworkFilterError::kEmptyHostname;
      // The whole pattern is the host. Unlike "||host^", this form gets no right anchor unless the
      // line ends in '|'.
      host = pattern;
      no_pattern = true;
    }
  }

  if (!no_pattern) {
    std::size_t end = pattern.size();
    if (pattern.size() > start && pattern.back() == '*') --end;
    if (end > start && pattern[start] == '*') {
      ++start;
      mask.clear(Mask::kIsLeftAnchor);
    }
    const std::string_view final_pattern = pattern.substr(start, end - start);

    if (mask.contains(Mask::kIsLeftAnchor)) {
      struct SchemeForm {
        std::string_view text;
        std::uint32_t bits;
      };
      static constexpr SchemeForm kSchemeForms[] = {
          {"ws://", Mask::kFromWebsocket},
          {"http://", Mask::kFromHttp},
          {"https://", Mask::kFromHttps},
          {"http*://", Mask::kFromHttp | Mask::kFromHttps},
      };
      for (const SchemeForm& form : kSchemeForms) {
        if (final_pattern == form.text) {
          mask.clear(Mask::kFromHttp | Mask::kFromHttps | Mask::kIsLeftAnchor);
          mask.set(form.bits);
          no_pattern = true;
          break;
        }
      }
    }

    if (!no_pattern && !final_pattern.empty()) {
      // Trimming may have removed the only wildcard: "ads*" is now "ads" and needs no wildcard
      // matching.
      mask.set(Mask::kIsRegex, network::check_is_regex(final_pattern));
      // A /regex/ keeps its text as written: lowering would turn escapes
      // such as "\D" or "\W" into their opposites. Its matcher ignores case
      // instead (network::regex_ignores_case).
      const bool keep_case =
          mask.contains(Mask::kMatchCase) || mask.contains(Mask::kIsCompleteRegex);
      if (!keep_case && has_ascii_upper(final_pattern)) {
        filter.pattern = FilterPart::Simple(FilterText::owned(lower_ascii_letters(final_pattern)));
      } else {
        filter.pattern = FilterPart::Simple(FilterText::view_of(final_pattern));
      }
    }
  }

  // Set only for "||" rules; other rules keep hostname absent, which differs from the empty host
  // of "||/ads".
  if (host) {
    filter.hostname = convert_host(*host);
    if (!filter.hostname) return NetworkFilterError::kHostnameNotConvertible;
  }

  if (filter.features.contains(Features::kGenericHide) && !parsed.exception) {
    return NetworkFilterError::kGenerichideNeedsException;
  }
  if (filter.features.contains(Features::kRemoveparam) && parsed.exception) {
    return NetworkFilterError::kRemoveparamOnException;
  }

  // "||host^" without type options applies to documents too; a right anchor
  // written as '|' does not count.
  if (((positive_types | negative_types) & Mask::kFromAllTypes) == 0 &&
      mask.contains(Mask::kIsHostnameAnchor | Mask::kIsRightAnchor) && !parsed.right_anchor &&
      !filter.features.contains(Features::kRemoveparam)) {
    // The network types are already set at this point, so this adds kFromDocument. A bare
    // "||host^" then has exactly Mask::kDefault, the value parse_hosts_style assigns outright.
    mask.set(Mask::kFromAllTypes);
  }
  // Comes after every default so that a negation wins whatever the order of the options. For
  // "~image" the network types were all set above, and image is now taken out.
  mask.clear(negative_types | Mask::kUnused);

  // A rule without a method option carries no method bit at all. "method=get" sets only GET;
  // "method=~get" has no positive method, so it sets all three and then removes GET, leaving HEAD
  // and POST.
  if ((positive_methods | negative_methods) != 0) {
    mask.set(positive_methods);
    if ((positive_methods & Mask::kFromAnyMethod) == 0) mask.set(Mask::kFromAnyMethod);
    mask.clear(negative_methods | Mask::kUnused);
  }

  if (filter.features.contains(Features::kGenericHide) && mask.intersects(Mask::kFromAnyMethod)) {
    return NetworkFilterError::kGenerichideWithMethod;
  }

  if (filter.opt_to_domains || filter.opt_not_to_domains) mask.set(Mask::kHasToDomains);

  filter.mask = mask;
  filter.line_hash = seahash(line);
  if (debug) filter.raw_line = FilterText::view_of(line);
  return filter;
}

Expected<NetworkFilter, NetworkFilterError> NetworkFilter::parse_hosts_style(std::string_view host,
                                                                             bool debug) {
  if (has_invalid_host_chars(host)) return NetworkFilterError::kBadHostsLine;
  const std::size_t first_dot = host.find('.');
  // A host needs a dot, which refuses "localhost". A leading dot is accepted only with another
  // after it: ".com" is refused, ".example.com" passes this check.
  if (first_dot == std::string_view::npos) return NetworkFilterError::kBadHostsLine;
  if (first_dot == 0 && host.find('.', 1) == std::string_view::npos) {
    return NetworkFilterError::kBadHostsLine;
  }
  // back() is valid because a dot was found, so the host is not empty.
  if (host.back() == '.') return NetworkFilterError::kBadHostsLine;

  NetworkFilter filter;
  filter.hostname = convert_host(host);
  if (!filter.hostname) return NetworkFilterError::kHostnameNotConvertible;
  filter.mask = Mask(Mask::kDefault);

  std::string line;
  line.reserve(host.size() + 3);
  // Spells out the equivalent rule from the host as written, so line_hash equals the one parse
  // computes for that line. The text exists nowhere in the input, so the debug copy has to be
  // owned.
  line.append("||").append(host).append("^");
  filter.line_hash = seahash(line);
  if (debug) filter.raw_line = FilterText::owned(std::move(line));
  return filter;
}

std::uint64_t NetworkFilter::get_id() const {
  FxHasher hasher;
  hasher.write_u64(mask.bits);
  // Dropping this bit gives a rule and its "$badfilter" twin the same id, which is how one can
  // cancel the other.
  hasher.write_u64(features.bits & ~Features::kBadFilter);
  if (modifier_option) hasher.write_text(modifier_option->view());
  const std::optional<std::vector<std::uint64_t>>* lists[] = {&opt_domains, &opt_not_domains,
                                                              &opt_to_domains, &opt_not_to_domains};
  for (std::uint64_t ordinal = 1; ordinal <= 4; ++ordinal) {
    const auto& list = *lists[ordinal - 1];
    if (!list) continue;
    // The ordinal and the size mark which list the hashes belong to. One hash h under opt_domains
    // feeds 1, 1, h; the same hash under opt_not_domains feeds 2, 1, h, so the ids differ. As the
    // lists are sorted, "domain=a|b" and "domain=b|a" feed the same values.
    hasher.write_u64(ordinal);
    hasher.write_u64(list->size());
    for (const std::uint64_t hash : *list) hasher.write_u64(hash);
  }
  switch (pattern.kind()) {
    case FilterPart::Kind::kEmpty:
      break;
    case FilterPart::Kind::kSimple:
      hasher.write_text(pattern.simple());
      break;
    case FilterPart::Kind::kAnyOf:
      hasher.write_u64(pattern.size());
      for (const std::string_view text : pattern) hasher.write_text(text);
      break;
  }
  if (hostname) hasher.write_text(hostname->view());
  return hasher.finish();
}

// Tries sources in a fixed order: a sole source domain, then pattern and host name, then the
// removeparam name, then the domain lists. The kind returned tells the caller how to read the
// hashes in the buffer.
TokenKind NetworkFilter::get_tokens(utils::TokenBuffer& buffer) const {
  buffer.clear();
  // A single source domain is preferred even when the pattern has tokens. Negated domains rule
  // this shortcut out.
  if (opt_domains && opt_domains->size() == 1 && !opt_not_domains) {
    buffer.push(opt_domains->front());
    return TokenKind::kSourceDomains;
  }

  // The text of a /regex/ is syntax rather than literal words, and a kAnyOf pattern has no one
  // text, so neither is tokenized. Such a rule may still get tokens from its host name.
  if (!mask.contains(Mask::kIsCompleteRegex) && pattern.is_simple()) {
    const bool right_anchor = mask.contains(Mask::kIsRightAnchor);
    utils::fast_tokenizer_no_regex(pattern.simple(), {.first = right_anchor, .last = !right_anchor},
                                   buffer);
  }
  if (hostname) {
    tokenize_host(hostname->view(), mask.contains(Mask::kWildcardAfterHostname), buffer);
  }
  // Used only when pattern and host gave nothing. The name is lowered here because modifier_option
  // keeps the case of the rule line.
  if (buffer.empty() && features.contains(Features::kRemoveparam) && modifier_option &&
      network::is_valid_param(modifier_option->view())) {
    utils::fast_tokenizer_no_regex(ascii_lowercase(modifier_option->view()), {}, buffer);
  }

  if (buffer.empty()) {
    constexpr std::size_t kMaxDomainTokens = 256;
    if (opt_domains && !opt_domains->empty()) {
      // A source list over the limit ends the search without trying the "to" list: 257 domains
      // give kNoTokens, 256 give one token each.
      if (opt_domains->size() > kMaxDomainTokens) return TokenKind::kNoTokens;
      for (const std::uint64_t hash : *opt_domains) buffer.push(hash);
      return TokenKind::kSourceDomains;
    }
    if (opt_to_domains && !opt_to_domains->empty() && opt_to_domains->size() <= kMaxDomainTokens) {
      for (const std::uint64_t hash : *opt_to_domains) buffer.push(hash);
      return TokenKind::kTargetDomains;
    }
    // Reached also when a rule has only negated lists, since those say where it does not apply and
    // cannot index it.
    return TokenKind::kNoTokens;
  }

  const bool http = mask.contains(Mask::kFromHttp);
  const bool https = mask.contains(Mask::kFromHttps);
  if (http && !https) buffer.push(seahash("http"));
  if (https && !http) buffer.push(seahash("https"));
  return TokenKind::kTokens;
}

namespace network {

bool check_is_regex(std::string_view text) {
  // A plain loop: find_first_of would call memchr on "*^" for every byte.
  for (const char c : text) {
    if (c == '*' || c == '^') return true;
  }
  return false;
}

bool is_valid_param(std::string_view name) { return abstract_network::is_valid_param(name); }

std::optional<std::vector<std::uint64_t>> finish_hashed_domains(std::vector<std::uint64_t> hashes) {
  // Absent rather than empty, so that replace_if_present and the presence tests elsewhere can tell
  // that no entry was given.
  if (hashes.empty()) return std::nullopt;
  // std::unique drops only adjacent duplicates, so the sort must come first: 5, 3, 5 becomes 3, 5,
  // 5 and then 3, 5.
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  return hashes;
}

HashedToDomains hash_pipe_delimited_to_domains(const std::vector<DomainEntry>& entries) {
  std::vector<std::uint64_t> domains, suffixes, negated;
  for (const DomainEntry& entry : entries) {
    const std::uint64_t hash = seahash(entry.text);
    if (!entry.positive) {
      negated.push_back(hash);
      continue;
    }
    // Only positive entries are classified. An entry the suffix lookup refuses counts as a domain
    // if it holds a dot and as a suffix if not.
    const SuffixKind kind = split_registrable_domain(entry.text).kind;
    const bool is_domain = kind == SuffixKind::kRegistrable ||
                           (kind == SuffixKind::kRefused &&
                            entry.text.find('.') != std::string_view::npos);
    (is_domain ? domains : suffixes).push_back(hash);
  }
  HashedToDomains result;
  // One real domain is enough to discard the suffix entries: "example.com|com" keeps only
  // example.com, while "com|net" keeps both and sets suffixes_only.
  if (!domains.empty()) {
    result.to_domains = finish_hashed_domains(std::move(domains));
  } else if (!suffixes.empty()) {
    result.to_domains = finish_hashed_domains(std::move(suffixes));
    result.suffixes_only = true;
  }
  result.not_to_domains = finish_hashed_domains(std::move(negated));
  return result;
}

}  // namespace network
}  // namespace tirn
