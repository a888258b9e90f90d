// One parsed network rule (`NetworkFilter`) and its two flag words.
//
// A rule is a value. It keeps views into the line it was parsed from wherever
// the text needed no change (pattern, host name, option values, raw line) and
// owns a copy only where it changed the text (a lowered pattern, a converted
// host name, the hash lists). REQUIRES: the line outlives the rule and every
// copy of it; copying (or clone()) is deep, and views stay views.
//
// Letter case. Rule host names are lower-case ASCII. A plain pattern is
// lower-cased unless the rule has kMatchCase, and is matched against the
// request's lower-cased address. A complete regular expression ("/.../",
// kIsCompleteRegex) keeps its text exactly as written, because lowering it
// would change its escapes ("\D" would become "\d"); without kMatchCase it
// must be compiled case-insensitive (see network::regex_ignores_case), with
// kMatchCase case-sensitive and matched against the address as written.
//
// Parsing is a pure function of the line and may run on any thread; any bytes
// are safe input and a refusal is always a NetworkFilterError code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/filters/abstract_network.h"
#include "engine/parse_options.h"
#include "engine/utils/expected.h"
#include "engine/utils/tokenizer.h"

namespace tirn {

// The rule's 32-bit flag word; stored in the flat buffer as it stands.
struct NetworkFilterMask {
  std::uint32_t bits = 0;

  static constexpr std::uint32_t kFromImage = 1u << 0;
  static constexpr std::uint32_t kFromMedia = 1u << 1;
  static constexpr std::uint32_t kFromObject = 1u << 2;
  static constexpr std::uint32_t kFromOther = 1u << 3;  // also the types without a bit of their own
  static constexpr std::uint32_t kFromPing = 1u << 4;   // ping and beacon
  static constexpr std::uint32_t kFromScript = 1u << 5;
  static constexpr std::uint32_t kFromStylesheet = 1u << 6;
  static constexpr std::uint32_t kFromSubdocument = 1u << 7;
  static constexpr std::uint32_t kFromWebsocket = 1u << 8;
  static constexpr std::uint32_t kFromXmlHttpRequest = 1u << 9;
  static constexpr std::uint32_t kFromFont = 1u << 10;
  static constexpr std::uint32_t kFromHttp = 1u << 11;
  static constexpr std::uint32_t kFromHttps = 1u << 12;
  static constexpr std::uint32_t kIsImportant = 1u << 13;
  // The pattern keeps its letter case and is matched against the address as
  // written. Only /regex/ rules may have it.
  static constexpr std::uint32_t kMatchCase = 1u << 14;
  static constexpr std::uint32_t kHasToDomains = 1u << 15;  // a "to" list of either polarity
  static constexpr std::uint32_t kThirdParty = 1u << 16;
  static constexpr std::uint32_t kFirstParty = 1u << 17;
  static constexpr std::uint32_t kIsRegex = 1u << 18;  // the pattern holds '*' or '^'
  // The pattern matches at the start of the address, or right after the host
  // name of a host-anchored rule.
  static constexpr std::uint32_t kIsLeftAnchor = 1u << 19;
  static constexpr std::uint32_t kIsRightAnchor = 1u << 20;
  static constexpr std::uint32_t kIsHostnameAnchor = 1u << 21;  // "||"; `hostname` holds the host part
  static constexpr std::uint32_t kIsException = 1u << 22;       // "@@"
  static constexpr std::uint32_t kIsCompleteRegex = 1u << 24;   // "/.../", text kept as written
  static constexpr std::uint32_t kFromCspReport = 1u << 25;     // no option sets it
  static constexpr std::uint32_t kMethodGet = 1u << 26;
  static constexpr std::uint32_t kMethodHead = 1u << 27;
  static constexpr std::uint32_t kWildcardAfterHostname = 1u << 28;  // "||host*..."
  static constexpr std::uint32_t kFromDocument = 1u << 29;
  static constexpr std::uint32_t kMethodPost = 1u << 30;
  static constexpr std::uint32_t kUnused = (1u << 23) | (1u << 31);  // never set

  static constexpr std::uint32_t kFromNetworkTypes = 0x7FF;  // bits 0 to 10
  static constexpr std::uint32_t kFromAllTypes = kFromNetworkTypes | kFromDocument;
  static constexpr std::uint32_t kFromAnyMethod = kMethodGet | kMethodHead | kMethodPost;
  // A plain "||host^" rule and every hosts-file rule: every type, both
  // schemes, both parties, host-anchored and right-anchored. The flat
  // buffer's default (fb::kDefaultNetworkFilterMask and the schema's
  // default are tied to it).
  static constexpr std::uint32_t kDefault = kFromAllTypes | kFromHttp | kFromHttps | kThirdParty |
                                            kFirstParty | kIsRightAnchor | kIsHostnameAnchor;

  constexpr NetworkFilterMask() = default;
  constexpr explicit NetworkFilterMask(std::uint32_t value) : bits(value) {}

  // True when every bit of `flags` is set.
  constexpr bool contains(std::uint32_t flags) const { return (bits & flags) == flags; }
  // True when any bit of `flags` is set.
  constexpr bool intersects(std::uint32_t flags) const { return (bits & flags) != 0; }
  constexpr void set(std::uint32_t flags, bool on = true) {
    bits = on ? (bits | flags) : (bits & ~flags);
  }
  constexpr void clear(std::uint32_t flags) { bits &= ~flags; }

  // Base 2, no prefix, no leading zeros ("0" for no bit).
  std::string to_string() const;

  friend constexpr bool operator==(NetworkFilterMask, NetworkFilterMask) = default;
};

// A second flag word that steers routing and indexing; not stored.
struct NetworkFilterFeaturesMask {
  std::uint32_t bits = 0;

  static constexpr std::uint32_t kBadFilter = 0x01;           // "badfilter"
  static constexpr std::uint32_t kRemoveparam = 0x02;         // "removeparam"
  static constexpr std::uint32_t kGenericHide = 0x04;         // "generichide", "ghide"
  static constexpr std::uint32_t kCsp = 0x08;                 // "csp"
  static constexpr std::uint32_t kHasRedirect = 0x10;         // "redirect", "rewrite", "redirect-rule"
  static constexpr std::uint32_t kRedirectAlsoBlocks = 0x20;  // "redirect", "rewrite"

  constexpr NetworkFilterFeaturesMask() = default;
  constexpr explicit NetworkFilterFeaturesMask(std::uint32_t value) : bits(value) {}

  constexpr bool contains(std::uint32_t flags) const { return (bits & flags) == flags; }
  constexpr bool intersects(std::uint32_t flags) const { return (bits & flags) != 0; }
  constexpr void set(std::uint32_t flags, bool on = true) {
    bits = on ? (bits | flags) : (bits & ~flags);
  }
  constexpr void clear(std::uint32_t flags) { bits &= ~flags; }

  // Base 2, no prefix, no leading zeros ("0" for no bit).
  std::string to_string() const;

  friend constexpr bool operator==(NetworkFilterFeaturesMask, NetworkFilterFeaturesMask) = default;
};

// A text of a rule: a view into the rule line, or an owned copy where the
// parser had to change it. Copies keep views as views.
class FilterText {
 public:
  FilterText() = default;
  static FilterText view_of(std::string_view text) { return FilterText(text); }
  static FilterText owned(std::string text) { return FilterText(std::move(text)); }

  std::string_view view() const {
    if (const auto* owned = std::get_if<std::string>(&text_)) return *owned;
    return std::get<std::string_view>(text_);
  }
  bool is_owned() const { return std::holds_alternative<std::string>(text_); }

  friend bool operator==(const FilterText& a, const FilterText& b) { return a.view() == b.view(); }
  friend bool operator==(const FilterText& a, std::string_view b) { return a.view() == b; }

 private:
  explicit FilterText(std::string_view text) : text_(text) {}
  explicit FilterText(std::string text) : text_(std::move(text)) {}
  std::variant<std::string_view, std::string> text_;
};

// The pattern of a rule: none (matches any address the other conditions
// admit), one text, or a list of texts (only the optimizer makes those).
class FilterPart {
 public:
  enum class Kind : std::uint8_t { kEmpty, kSimple, kAnyOf };

  // Iterating yields nothing, the one text, or the texts in list order.
  class FilterPartIterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    FilterPartIterator() = default;
    explicit FilterPartIterator(const FilterText* at) : at_(at) {}
    std::string_view operator*() const { return at_->view(); }
    FilterPartIterator& operator++() {
      ++at_;
      return *this;
    }
    FilterPartIterator operator++(int) {
      FilterPartIterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(FilterPartIterator, FilterPartIterator) = default;

   private:
    const FilterText* at_ = nullptr;
  };

  FilterPart() = default;  // empty
  static FilterPart Empty() { return FilterPart(); }
  static FilterPart Simple(FilterText text);
  static FilterPart AnyOf(std::vector<FilterText> texts);

  Kind kind() const { return kind_; }
  bool is_empty() const { return kind_ == Kind::kEmpty; }
  bool is_simple() const { return kind_ == Kind::kSimple; }
  bool is_any_of() const { return kind_ == Kind::kAnyOf; }
  // REQUIRES: is_simple().
  std::string_view simple() const { return texts_.front().view(); }
  // Nothing, the one text, or the list (may be empty for kAnyOf).
  const std::vector<FilterText>& texts() const { return texts_; }
  std::size_t size() const { return texts_.size(); }
  FilterPartIterator begin() const { return FilterPartIterator(texts_.data()); }
  FilterPartIterator end() const { return FilterPartIterator(texts_.data() + texts_.size()); }

  friend bool operator==(const FilterPart&, const FilterPart&) = default;

 private:
  Kind kind_ = Kind::kEmpty;
  std::vector<FilterText> texts_;
};

// What NetworkFilter::get_tokens found to index a rule by.
enum class TokenKind : std::uint8_t {
  kNoTokens = 0,       // no usable token
  kSourceDomains = 1,  // the buffer holds the rule's "domain" hashes
  kTargetDomains = 2,  // the buffer holds its "to" hashes
  kTokens = 3,         // pattern, host-name or parameter tokens
};

struct NetworkFilter {
  FilterPart pattern;
  // SeaHash of each "domain"/"to" entry as written; each list sorted
  // ascending without duplicates. Absent and present-but-empty differ; the
  // parser never makes a present empty list.
  std::optional<std::vector<std::uint64_t>> opt_domains;
  std::optional<std::vector<std::uint64_t>> opt_not_domains;
  std::optional<std::vector<std::uint64_t>> opt_to_domains;
  std::optional<std::vector<std::uint64_t>> opt_not_to_domains;
  // ASCII (lower-case) form of the host part of a "||" rule.
  std::optional<FilterText> hostname;
  // The whole rule line, kept only when parsed in debug mode.
  std::optional<FilterText> raw_line;
  // The resource of redirect/rewrite/redirect-rule, the removeparam name or
  // the csp value.
  std::optional<FilterText> modifier_option;
  std::optional<FilterText> tag;
  // SeaHash of the whole line as passed in ("||" + host + "^" for a
  // hosts-file rule); orders rules for the optimizer, never stored.
  std::uint64_t line_hash = 0;
  NetworkFilterMask mask;
  NetworkFilterFeaturesMask features;
  // The positive "to" entries kept are all bare public suffixes or dot-less
  // names.
  bool to_suffixes_only = false;

  // Parses one trimmed rule line (any bytes). `debug` keeps the raw line;
  // `options` are the list's and are not consulted here.
  static Expected<NetworkFilter, NetworkFilterError> parse(std::string_view line, bool debug,
                                                           const ParseOptions& options = {});
  // The host field of a hosts-file line; the same rule as "||host^".
  // REQUIRES: `host` outlives the rule.
  static Expected<NetworkFilter, NetworkFilterError> parse_hosts_style(std::string_view host,
                                                                       bool debug);

  // Identity for "badfilter": FxHash over mask, features without
  // kBadFilter, modifier option, the four domain lists, the pattern and the
  // host name (tag, raw line, line hash and to_suffixes_only left out). Equal
  // for a rule and the same rule written with "$badfilter". Meaningful only
  // within one process.
  std::uint64_t get_id() const;

  // The rule's index tokens into `buffer` (emptied first), and what they are.
  TokenKind get_tokens(utils::TokenBuffer& buffer) const;

  // Deep copy; views stay views.
  NetworkFilter clone() const { return *this; }

  bool is_complete_regex() const { return mask.contains(NetworkFilterMask::kIsCompleteRegex); }
  bool is_badfilter() const { return features.contains(NetworkFilterFeaturesMask::kBadFilter); }
};

namespace network {

// True when the text holds a '*' or a '^'.
bool check_is_regex(std::string_view text);

// True when `name` is a usable "removeparam" name: a whole, non-empty run of
// [a-zA-Z0-9_-].
bool is_valid_param(std::string_view name);

// True when a rule's regular expression is to be compiled without regard to
// letter case: a complete /regex/ rule without kMatchCase. Its text is kept
// as written, so case-insensitive compilation is what makes "/Banner/" match
// "banner" while "\D" keeps its meaning. Plain patterns ('*' and '^' forms)
// are lower-cased by the parser instead and compile case-sensitive.
constexpr bool regex_ignores_case(NetworkFilterMask mask) {
  return mask.contains(NetworkFilterMask::kIsCompleteRegex) &&
         !mask.contains(NetworkFilterMask::kMatchCase);
}

// Sorted, duplicate-free hashes; nullopt for an empty list.
std::optional<std::vector<std::uint64_t>> finish_hashed_domains(std::vector<std::uint64_t> hashes);

// The "to" entries hashed and classified: `to_domains` holds the positive
// entries that are domains (or, when none is, the suffix entries, and then
// `suffixes_only` is set), `not_to_domains` the negated entries.
struct HashedToDomains {
  std::optional<std::vector<std::uint64_t>> to_domains;
  std::optional<std::vector<std::uint64_t>> not_to_domains;
  bool suffixes_only = false;
};
HashedToDomains hash_pipe_delimited_to_domains(const std::vector<DomainEntry>& entries);

}  // namespace network
}  // namespace tirn
