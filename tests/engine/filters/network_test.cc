/*
 * Checks the network rule parser and what is derived from a parsed rule: mask and feature bits,
 * host and pattern texts, domain hashes, identity and index tokens. In the table tests each row's
 * line is parsed and the resulting fields are compared with the row, with small helpers turning
 * fields into printable text or sorted hashes. Expected hashes are computed with seahash from
 * readable texts, so the tests do not fix the hash values themselves. Refusals are compared by
 * their error, and which error wins when several apply is part of what is tested.
 */
#include "engine/filters/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/utils/seahash.h"

namespace tirn {
namespace {

// The stable number of a refusal, as failures print it.
constexpr int error_code(NetworkFilterError error) { return static_cast<int>(error); }

using M = NetworkFilterMask;
using F = NetworkFilterFeaturesMask;
using E = NetworkFilterError;

// Every rule starts with both schemes and both parties.
constexpr std::uint32_t kBase = M::kFromHttp | M::kFromHttps | M::kThirdParty | M::kFirstParty;
// The types of a rule that names none, and the set from which "~type" subtracts: "ad$~script" has
// these without kFromScript.
constexpr std::uint32_t kTypes = M::kFromNetworkTypes;

// The longest output, 0xFFFFFFFF, takes 10 characters and a terminator, so it fits the buffer. Hex
// text makes a failed mask comparison readable bit by bit.
std::string hex(std::uint32_t bits) {
  char out[16];
  std::snprintf(out, sizeof out, "0x%X", bits);
  return out;
}

// Meant for patterns of at most one text. An empty pattern becomes nullopt, so a row can tell it
// from a pattern with text.
std::optional<std::string> pattern_text(const NetworkFilter& filter) {
  if (filter.pattern.is_empty()) return std::nullopt;
  return std::string(filter.pattern.simple());
}

std::optional<std::string> hostname_text(const NetworkFilter& filter) {
  if (!filter.hostname) return std::nullopt;
  return std::string(filter.hostname->view());
}

// Sorted because the parser keeps domain hashes in ascending order, whatever the order in the
// line. Duplicates stay in here, so a row lists each domain once even if its line repeats it.
std::vector<std::uint64_t> hashes(std::vector<std::string> texts) {
  std::vector<std::uint64_t> out;
  for (const std::string& text : texts) out.push_back(seahash(text));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(NetworkFilterParse, MasksPatternsAndHosts) {
  struct Case {
    const char* line;
    // Two "@@" rows give the mask as a number: 0x20731FFF is kDefault, 0x20331FFF, with the
    // exception bit 0x400000 added.
    std::uint32_t mask;
    std::optional<std::string> hostname;
    std::optional<std::string> pattern;  // nullopt: no pattern
    std::uint32_t features = 0;
  };
  // A named type replaces the default types, but one "~type" beside it makes the rule start from
  // the defaults again: "ad$script,~image" is everything except image. For methods a positive name
  // wins, so "get|~post" is GET alone, while "~post" alone leaves GET and HEAD; "put" is dropped
  // beside "post". Without types, removeparam covers documents, subdocuments and XHR, and csp
  // covers all types. "redirect" sets kRedirectAlsoBlocks and "redirect-rule" does not.
  const Case cases[] = {
      {"||example.com^", M::kDefault, "example.com", std::nullopt},
      {"||example.com", kBase | kTypes | M::kIsHostnameAnchor, "example.com", std::nullopt},
      {"||example.com|", kBase | kTypes | M::kIsHostnameAnchor | M::kIsRightAnchor, "example.com",
       std::nullopt},
      {"@@||example.com^", 0x20731FFF, "example.com", std::nullopt},
      {"||Example.COM^", M::kDefault, "example.com", std::nullopt},
      {"||b\xC3\xBC" "cher.de^", M::kDefault, "xn--bcher-kva.de", std::nullopt},
      {"||ads.example.com/banner*", kBase | kTypes | M::kIsHostnameAnchor | M::kIsLeftAnchor,
       "ads.example.com", "/banner"},
      {"||ads.example.com/Banner", kBase | kTypes | M::kIsHostnameAnchor | M::kIsLeftAnchor,
       "ads.example.com", "/banner"},
      {"||example.*/x", kBase | kTypes | M::kIsHostnameAnchor | M::kWildcardAfterHostname,
       "example.", "/x"},
      {"||example.com^*/ad^", kBase | kTypes | M::kIsHostnameAnchor | M::kIsLeftAnchor | M::kIsRegex,
       "example.com", "^*/ad^"},
      {"||example.com/ad^$script", kBase | M::kFromScript | M::kIsHostnameAnchor |
       M::kIsLeftAnchor | M::kIsRegex, "example.com", "/ad^"},
      {"|https://$script", M::kFromHttps | M::kThirdParty | M::kFirstParty | M::kFromScript,
       std::nullopt, std::nullopt},
      {"|http://$image", M::kFromHttp | M::kThirdParty | M::kFirstParty | M::kFromImage,
       std::nullopt, std::nullopt},
      {"|ws://", M::kFromWebsocket | M::kThirdParty | M::kFirstParty | kTypes, std::nullopt,
       std::nullopt},
      {"|http*://", kBase | kTypes | M::kIsRegex, std::nullopt, std::nullopt},
      {"|https://ads.", kBase | kTypes | M::kIsLeftAnchor, std::nullopt, "https://ads."},
      {"*$image", kBase | M::kFromImage | M::kIsRegex, std::nullopt, std::nullopt},
      {"", kBase | kTypes, std::nullopt, std::nullopt},
      {"*ad*", kBase | kTypes, std::nullopt, "ad"},
      {"|ad|", kBase | kTypes | M::kIsLeftAnchor | M::kIsRightAnchor, std::nullopt, "ad"},
      {"AdBanner", kBase | kTypes, std::nullopt, "adbanner"},
      {"ad*banner^", kBase | kTypes | M::kIsRegex, std::nullopt, "ad*banner^"},
      // A /regex/ keeps its text; it matches without regard to case instead.
      {"/Banner[0-9]+/", kBase | kTypes | M::kIsCompleteRegex, std::nullopt, "/Banner[0-9]+/"},
      {"/a\\D\\W*/", kBase | kTypes | M::kIsCompleteRegex | M::kIsRegex, std::nullopt,
       "/a\\D\\W*/"},
      {"/Banner[0-9]+/$match-case", kBase | kTypes | M::kIsCompleteRegex | M::kMatchCase,
       std::nullopt, "/Banner[0-9]+/"},
      {"/", kBase | kTypes, std::nullopt, "/"},
      {"//", kBase | kTypes | M::kIsCompleteRegex, std::nullopt, "//"},
      // Types.
      {"ad$script,~image", kBase | (kTypes & ~M::kFromImage), std::nullopt, "ad"},
      {"ad$~script", kBase | (kTypes & ~M::kFromScript), std::nullopt, "ad"},
      {"ad$document", kBase | M::kFromDocument, std::nullopt, "ad"},
      {"ad$doc,image", kBase | M::kFromDocument | M::kFromImage, std::nullopt, "ad"},
      {"ad$all", kBase | M::kFromAllTypes, std::nullopt, "ad"},
      {"ad$all,~font", kBase | (M::kFromAllTypes & ~M::kFromFont), std::nullopt, "ad"},
      {"ad$image=x", kBase | M::kFromImage, std::nullopt, "ad"},
      {"ad$css,frame,xhr,beacon,object-subrequest", kBase | M::kFromStylesheet |
       M::kFromSubdocument | M::kFromXmlHttpRequest | M::kFromPing | M::kFromObject, std::nullopt,
       "ad"},
      {"ad$media,other,websocket,font", kBase | M::kFromMedia | M::kFromOther | M::kFromWebsocket |
       M::kFromFont, std::nullopt, "ad"},
      {"||example.com^$image", kBase | M::kFromImage | M::kIsHostnameAnchor | M::kIsRightAnchor,
       "example.com", std::nullopt},
      {"||example.com^$~image", kBase | (kTypes & ~M::kFromImage) | M::kIsHostnameAnchor |
       M::kIsRightAnchor, "example.com", std::nullopt},
      {"||example.com^$important", M::kDefault | M::kIsImportant, "example.com", std::nullopt},
      // Parties.
      {"ad$third-party", (kBase & ~M::kFirstParty) | kTypes, std::nullopt, "ad"},
      {"ad$~3p", (kBase & ~M::kThirdParty) | kTypes, std::nullopt, "ad"},
      {"ad$first-party", (kBase & ~M::kThirdParty) | kTypes, std::nullopt, "ad"},
      {"ad$~1p", (kBase & ~M::kFirstParty) | kTypes, std::nullopt, "ad"},
      // Methods.
      {"ad$method=get", kBase | kTypes | M::kMethodGet, std::nullopt, "ad"},
      {"ad$method=GET|Head", kBase | kTypes | M::kMethodGet | M::kMethodHead, std::nullopt, "ad"},
      {"ad$method=get|~post", kBase | kTypes | M::kMethodGet, std::nullopt, "ad"},
      {"ad$method=~post", kBase | kTypes | M::kMethodGet | M::kMethodHead, std::nullopt, "ad"},
      {"ad$method=put|post", kBase | kTypes | M::kMethodPost, std::nullopt, "ad"},
      // Modifier options.
      {"ad$removeparam=utm_source", kBase | M::kFromDocument | M::kFromSubdocument |
       M::kFromXmlHttpRequest, std::nullopt, "ad", F::kRemoveparam},
      {"ad$removeparam=utm_source,script", kBase | M::kFromScript, std::nullopt, "ad",
       F::kRemoveparam},
      {"||example.com^$removeparam=x", kBase | M::kFromDocument | M::kFromSubdocument |
       M::kFromXmlHttpRequest | M::kIsHostnameAnchor | M::kIsRightAnchor, "example.com",
       std::nullopt, F::kRemoveparam},
      {"ad$redirect=noop.js", kBase | kTypes, std::nullopt, "ad",
       F::kHasRedirect | F::kRedirectAlsoBlocks},
      {"ad$rewrite=noop.js", kBase | kTypes, std::nullopt, "ad",
       F::kHasRedirect | F::kRedirectAlsoBlocks},
      {"ad$redirect-rule=noop.js", kBase | kTypes, std::nullopt, "ad", F::kHasRedirect},
      {"ad$csp=script-src 'none'", kBase | M::kFromAllTypes, std::nullopt, "ad", F::kCsp},
      {"ad$~csp", kBase | M::kFromAllTypes, std::nullopt, "ad", F::kCsp},
      {"@@ad$generichide", kBase | kTypes | M::kIsException, std::nullopt, "ad", F::kGenericHide},
      {"@@||example.com^$ghide", 0x20731FFF, "example.com", std::nullopt, F::kGenericHide},
      {"ad$badfilter", kBase | kTypes, std::nullopt, "ad", F::kBadFilter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto filter = NetworkFilter::parse(c.line, false);
    // The lines below dereference filter, so a refused row has to end the test here.
    ASSERT_TRUE(filter.has_value()) << "error " << error_code(filter.error());
    EXPECT_EQ(hex(filter->mask.bits), hex(c.mask));
    EXPECT_EQ(hex(filter->features.bits), hex(c.features));
    EXPECT_EQ(hostname_text(*filter), c.hostname);
    EXPECT_EQ(pattern_text(*filter), c.pattern);
    // Tested apart from the mask comparison, so that a wrong expected mask could not let an unused
    // bit through.
    EXPECT_FALSE(filter->mask.intersects(M::kUnused));
  }
}

// A line yields one error even if several apply, so the rows with two causes fix the order of the
// checks and not just their presence.
TEST(NetworkFilterParse, Errors) {
  struct Case {
    const char* line;
    NetworkFilterError error;
  };
  // "ad$redirect=a,csp=x,document" has two modifier options and also a csp with a type, and the
  // csp error is reported. An empty option name counts as unknown, which refuses "ad$", "ad$~" and
  // the trailing comma in "ad$script,". Option names are matched with their case, so "Script" is
  // unknown too. A domain list made up of expressions is refused, because dropping all its entries
  // would leave the rule without its limit.
  const Case cases[] = {
      {"ad$~badfilter", E::kNegatedBadfilterOption},
      {"ad$~important", E::kNegatedImportantOption},
      {"/a/$~match-case", E::kNegatedMatchCaseOption},
      {"ad$~redirect=x", E::kNegatedRedirectOption},
      {"ad$~rewrite=x", E::kNegatedRedirectOption},
      {"ad$~redirect-rule=x", E::kNegatedRedirectOption},
      {"ad$~tag=x", E::kNegatedTagOption},
      {"ad$~ghide", E::kNegatedGenerichideOption},
      {"ad$~doc", E::kNegatedDocumentOption},
      {"ad$~all", E::kNegatedAllOption},
      {"ad$generichide", E::kGenerichideNeedsException},
      {"@@ad$generichide,method=get", E::kGenerichideWithMethod},
      {"@@ad$generichide,method=~post", E::kGenerichideWithMethod},
      {"ad$redirect", E::kRedirectWithoutResource},
      {"ad$redirect-rule=", E::kRedirectWithoutResource},
      {"ad$removeparam", E::kRemoveparamWithoutName},
      {"ad$~removeparam=x", E::kNegatedRemoveparamOption},
      {"@@ad$removeparam=x", E::kRemoveparamOnException},
      {"ad$removeparam=/x/", E::kRemoveparamNameInvalid},
      {"ad$removeparam=a.b", E::kRemoveparamNameInvalid},
      {"ad$redirect=noop.js,csp=x", E::kSeveralModifierOptions},
      {"ad$redirect=a,redirect-rule=b", E::kSeveralModifierOptions},
      {"ad$csp,csp=x", E::kSeveralModifierOptions},
      {"ad$csp=x,image", E::kCspWithResourceType},
      {"ad$redirect=a,csp=x,document", E::kCspWithResourceType},  // 24 before 18
      {"ad$Script", E::kUnknownOption},
      {"ad$script,", E::kUnknownOption},
      {"ad$", E::kUnknownOption},
      {"ad$~", E::kUnknownOption},
      {"ad$=x", E::kUnknownOption},
      {"ad$method=put", E::kUnknownOption},
      {"ad$method=", E::kUnknownOption},
      {"ad$~method=get", E::kUnknownOption},
      {"Banner$match-case", E::kMatchCaseNeedsRegex},
      {"||a\xE2\x80\xAE" "b.com^", E::kHostnameNotConvertible},
      {"||\xC3x.de^", E::kHostnameNotConvertible},
      {"ad$domain=/a/", E::kNoUsableDomain},
      {"ad$from=/a/|~/b.*/", E::kNoUsableDomain},
      {"ad$to=/", E::kNoUsableDomain},
      // Precedence: option errors first, in the order written; then 24/18,
      // 25, 23, 10/15, 11.
      {"ad$image,~important,~all", E::kNegatedImportantOption},
      {"Banner$match-case,csp=x,image", E::kCspWithResourceType},
      {"||a\xE2\x80\xAE" "b.com/Banner$match-case", E::kMatchCaseNeedsRegex},
      {"||\xC3x.de^$generichide", E::kHostnameNotConvertible},
      {"ad$generichide,removeparam=x", E::kGenerichideNeedsException},
      {"@@ad$generichide,removeparam=x", E::kRemoveparamOnException},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto filter = NetworkFilter::parse(c.line, false);
    // error() may be read only when no value is held, so this has to stop the test before the next
    // line.
    ASSERT_FALSE(filter.has_value());
    EXPECT_EQ(error_code(filter.error()), error_code(c.error));
  }
}

TEST(NetworkFilterParse, DomainLists) {
  struct Case {
    const char* line;
    // nullopt means that the list is absent, which the comparison keeps apart from an empty list.
    std::optional<std::vector<std::string>> domains, not_domains, to, not_to;
    bool to_suffixes_only = false;
  };
  // In "to", entries such as com, co.uk or localhost survive only if no ordinary name or address
  // stands beside them: "com" stays and sets to_suffixes_only, while "com|example.org" keeps just
  // example.org. A repeated option replaces the list of its own kind, so a.example followed by
  // c.example leaves c.example, but a later "~b.example" fills the other list and leaves the first
  // alone. One leading ~ is taken as negation and a second belongs to the name. Case is kept, and
  // "~domain" reads like "domain".
  const Case cases[] = {
      {"ad$domain=a.example|~b.example", {{"a.example"}}, {{"b.example"}}, {}, {}},
      {"ad$from=a.example", {{"a.example"}}, {}, {}, {}},
      {"ad$~domain=a.example", {{"a.example"}}, {}, {}, {}},
      {"ad$domain=A.example", {{"A.example"}}, {}, {}, {}},
      {"ad$domain=b.x|a.x|b.x|/re/", {{"a.x", "b.x"}}, {}, {}, {}},
      {"ad$domain=a.example,domain=~b.example", {{"a.example"}}, {{"b.example"}}, {}, {}},
      {"ad$domain=a.example,domain=c.example", {{"c.example"}}, {}, {}, {}},
      {"ad$domain=|a.x", {{"", "a.x"}}, {}, {}, {}},
      {"ad$domain=~~a.x", {}, {{"~a.x"}}, {}, {}},
      {"ad$to=com", {}, {}, {{"com"}}, {}, true},
      {"ad$to=com|example.org", {}, {}, {{"example.org"}}, {}, false},
      {"ad$to=co.uk|localhost|~x.example", {}, {}, {{"co.uk", "localhost"}}, {{"x.example"}}, true},
      {"ad$to=192.168.0.1|com", {}, {}, {{"192.168.0.1"}}, {}, false},
      {"ad$to=~example.org", {}, {}, {}, {{"example.org"}}, false},
  };
  // Passes nullopt through, so that an absent list is not compared as an empty one.
  auto as_hashes = [](const std::optional<std::vector<std::string>>& texts)
      -> std::optional<std::vector<std::uint64_t>> {
    if (!texts) return std::nullopt;
    return hashes(*texts);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto filter = NetworkFilter::parse(c.line, false);
    ASSERT_TRUE(filter.has_value()) << "error " << error_code(filter.error());
    EXPECT_EQ(filter->opt_domains, as_hashes(c.domains));
    EXPECT_EQ(filter->opt_not_domains, as_hashes(c.not_domains));
    EXPECT_EQ(filter->opt_to_domains, as_hashes(c.to));
    EXPECT_EQ(filter->opt_not_to_domains, as_hashes(c.not_to));
    EXPECT_EQ(filter->to_suffixes_only, c.to_suffixes_only);
    // The bit has to be set exactly when one of the two "to" lists exists, even if that list holds
    // exclusions alone.
    EXPECT_EQ(filter->mask.contains(M::kHasToDomains), c.to || c.not_to);
  }
}

TEST(NetworkFilterParse, OptionTextsAndLineData) {
  // Option values keep their case, unlike hosts and plain patterns, so the tag stays "Beta". No
  // raw line is kept because the debug argument is false.
  auto redirect = NetworkFilter::parse("ad$redirect=noop.js,tag=Beta", false);
  ASSERT_TRUE(redirect.has_value());
  EXPECT_EQ(redirect->modifier_option->view(), "noop.js");
  EXPECT_EQ(redirect->tag->view(), "Beta");
  EXPECT_FALSE(redirect->raw_line);

  // The value starts after the first =, so the later = and the semicolon belong to it.
  auto csp = NetworkFilter::parse("ad$csp=default-src 'self'; a=b", false);
  ASSERT_TRUE(csp.has_value());
  EXPECT_EQ(csp->modifier_option->view(), "default-src 'self'; a=b");
  // A csp without a value is accepted and leaves the option text absent, whereas a redirect
  // without one is refused.
  auto bare_csp = NetworkFilter::parse("ad$csp", false);
  ASSERT_TRUE(bare_csp.has_value());
  EXPECT_FALSE(bare_csp->modifier_option);

  // An empty value after = is present with no characters, which differs from an absent tag; hence
  // the separate check before the dereference.
  auto empty_tag = NetworkFilter::parse("ad$tag=", false);
  ASSERT_TRUE(empty_tag.has_value());
  ASSERT_TRUE(empty_tag->tag);
  EXPECT_EQ(empty_tag->tag->view(), "");

  // The last '$' splits, so a '$' inside the pattern stays in it.
  auto dollar = NetworkFilter::parse("a$b$image", false);
  ASSERT_TRUE(dollar.has_value());
  EXPECT_EQ(pattern_text(*dollar), "a$b");

  // Host and path both contain capitals, so lowering gives each of them storage of its own, while
  // raw_line and line_hash keep the line as written. The named string outlives the filter, so
  // views into it can be read.
  const std::string line = "@@||Ads.example.com/Path$image";
  auto debug = NetworkFilter::parse(line, true);
  ASSERT_TRUE(debug.has_value());
  EXPECT_EQ(debug->raw_line->view(), line);
  EXPECT_EQ(debug->line_hash, seahash(line));
  // Texts that needed a change are owned; the rest are views of the line.
  EXPECT_TRUE(debug->pattern.texts().front().is_owned());
  EXPECT_TRUE(debug->hostname->is_owned());
  // The line is a temporary that ends with this statement, so the checks below ask about ownership
  // and do not read the unowned texts.
  auto plain = NetworkFilter::parse(line.substr(0, 2) + "||ads.example.com/path", false);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->pattern.texts().front().is_owned());
  EXPECT_FALSE(plain->hostname->is_owned());
}

// Case is ignored for complete expressions without match-case. "Banner*" is not a complete
// expression: its text is lowered during parsing, so its mask does not ask for it.
TEST(NetworkFilterParse, CompleteRegexCaseHandling) {
  auto insensitive = NetworkFilter::parse("/Banner\\d/", false);
  ASSERT_TRUE(insensitive.has_value());
  EXPECT_TRUE(network::regex_ignores_case(insensitive->mask));
  auto sensitive = NetworkFilter::parse("/Banner\\d/$match-case", false);
  ASSERT_TRUE(sensitive.has_value());
  EXPECT_FALSE(network::regex_ignores_case(sensitive->mask));
  auto plain = NetworkFilter::parse("Banner*", false);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(network::regex_ignores_case(plain->mask));
}

// A complete expression ending in '$' has no options after that '$'; every
// other line whose options text does not parse is still refused.
TEST(NetworkFilterParse, ExpressionEndingInDollar) {
  struct Case {
    const char* line;
    std::optional<std::string> pattern;  // nullopt: refused
    bool exception = false;
  };
  // The last $ decides. In "/-foo$/" just the closing slash follows it, and the line is a complete
  // expression, so all of it is the pattern. In "/-foo$bar/" the options text would be "bar/",
  // which is no option, and the line is refused although it has slashes at both ends.
  // "/-foo$/$script" splits at its second $ and keeps "/-foo$/". "$/" has no opening slash, so it
  // is no expression.
  const Case cases[] = {
      {"/-foo$/", "/-foo$/"},
      {"@@/-foo$/", "/-foo$/", true},
      {"/$/", "/$/"},
      {"/-foo$/$script", "/-foo$/"},
      {"/-foo$bar/", std::nullopt},
      {"-foo$/", std::nullopt},
      {"$/", std::nullopt},
      {"@@$/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto filter = NetworkFilter::parse(c.line, false);
    ASSERT_EQ(filter.has_value(), c.pattern.has_value());
    // A row that is refused as expected ends here, since there is no filter to look into.
    if (!filter) continue;
    EXPECT_TRUE(filter->mask.contains(M::kIsCompleteRegex));
    EXPECT_EQ(filter->mask.contains(M::kIsException), c.exception);
    EXPECT_EQ(pattern_text(*filter), c.pattern);
  }
  // The table says no more than that this line is refused; here the reason is fixed as well.
  EXPECT_EQ(error_code(NetworkFilter::parse("/-foo$bar/", false).error()), error_code(E::kUnknownOption));
}

// A "||" rule needs a host part unless something else is left to match.
TEST(NetworkFilterParse, EmptyHostPart) {
  // Nothing but ^ and * follows the "||" in these lines, so neither a host nor a pattern would be
  // left; options do not make up for that.
  for (const char* line : {"||", "||^", "||*", "||**", "||*^", "||^*", "||$script", "@@||^", "||^$third-party"}) {
    SCOPED_TRACE(line);
    auto filter = NetworkFilter::parse(line, false);
    ASSERT_FALSE(filter.has_value());
    EXPECT_EQ(error_code(filter.error()), error_code(E::kEmptyHostname));
  }
  // The first two have no host text before the * but still leave text to match, and the third
  // shows that one letter is enough for a host.
  for (const char* line : {"||*.example.com^", "||*/ads/", "||a^"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(NetworkFilter::parse(line, false).has_value());
  }
}

TEST(NetworkFilterHostsStyle, Table) {
  struct Case {
    const char* host;
    // nullopt marks an accepted host, and hostname is compared in that case alone.
    std::optional<NetworkFilterError> error;
    const char* hostname = "";
  };
  // A dot is needed that is neither the first nor the last character, and the name may not end in
  // one: ".example" fails, while ".a.example" passes and keeps its leading dot. The last row fails
  // differently because the byte C3 opens a two-byte UTF-8 sequence and x cannot continue it, so
  // the name cannot be converted.
  const Case cases[] = {
      {"example.com", std::nullopt, "example.com"},
      {"Ads.Example.com", std::nullopt, "ads.example.com"},
      {".a.example", std::nullopt, ".a.example"},
      {"b\xC3\xBC" "cher.de", std::nullopt, "xn--bcher-kva.de"},
      {"r3---sn-abc.googlevideo.com", std::nullopt, "r3---sn-abc.googlevideo.com"},
      {"localhost", E::kBadHostsLine},
      {".example", E::kBadHostsLine},
      {"example.com.", E::kBadHostsLine},
      {"", E::kBadHostsLine},
      {"ads.example.com/x", E::kBadHostsLine},
      {"a b.com", E::kBadHostsLine},
      {"a\tb.com", E::kBadHostsLine},
      {"a\xE3\x80\x80" "b.com", E::kBadHostsLine},  // ideographic space
      {"a|b.com", E::kBadHostsLine},
      {"a`b.com", E::kBadHostsLine},
      {"x:y.com", E::kBadHostsLine},
      {"a*b.com", E::kBadHostsLine},
      {"a*", E::kBadHostsLine},  // invalid characters are tested before the dots
      {"\xC3x.de", E::kHostnameNotConvertible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // Debug data is requested because raw_line is read further down.
    auto filter = NetworkFilter::parse_hosts_style(c.host, true);
    if (c.error) {
      ASSERT_FALSE(filter.has_value());
      EXPECT_EQ(error_code(filter.error()), error_code(*c.error));
      continue;
    }
    ASSERT_TRUE(filter.has_value()) << "error " << error_code(filter.error());
    EXPECT_EQ(hostname_text(*filter), c.hostname);
    EXPECT_EQ(hex(filter->mask.bits), hex(M::kDefault));
    EXPECT_TRUE(filter->pattern.is_empty());
    // The recorded line is the rule the host stands for, with the host as given: Ads.Example.com
    // keeps its capitals here although hostname is lowered.
    const std::string synthetic = std::string("||") + c.host + "^";
    EXPECT_EQ(filter->line_hash, seahash(synthetic));
    EXPECT_EQ(filter->raw_line->view(), synthetic);
    // The same rule as the "||host^" line.
    auto line = NetworkFilter::parse(synthetic, false);
    ASSERT_TRUE(line.has_value());
    // With equal ids, one badfilter line can name the rule in either form.
    EXPECT_EQ(filter->get_id(), line->get_id());
  }
}

TEST(NetworkFilterId, SameRuleSameIdentity) {
  // A refused line records a failure and yields 0, so the test fails even if two refused lines
  // compare equal.
  auto id = [](const char* line) {
    auto filter = NetworkFilter::parse(line, false);
    EXPECT_TRUE(filter.has_value()) << line;
    return filter.has_value() ? filter->get_id() : 0;
  };
  // "badfilter", "tag" and debug data do not take part.
  EXPECT_EQ(id("ad$image,domain=a.example"), id("ad$image,domain=a.example,badfilter"));
  // The place of badfilter among the options makes no difference to the id.
  EXPECT_EQ(id("ad$badfilter,image,domain=a.example"), id("ad$image,domain=a.example"));
  EXPECT_EQ(id("||example.com^$tag=x"), id("||example.com^"));
  EXPECT_EQ(id("/Banner/"), id("/Banner/$badfilter"));
  auto debug = NetworkFilter::parse("ad$image", true);
  ASSERT_TRUE(debug.has_value());
  EXPECT_EQ(debug->get_id(), id("ad$image"));

  // Everything else does.
  const char* distinct[] = {
      "ad$image", "ad$script", "ad", "ad2$image", "||ad$image", "@@ad$image",
      "ad$image,domain=a.example", "ad$image,domain=~a.example", "ad$image,to=a.example",
      "ad$image,to=~a.example", "ad$redirect=a.js", "ad$redirect=b.js", "ad$redirect-rule=a.js",
      "||a.example^", "||b.example^", "/Banner/", "/banner/",
  };
  // Sorting puts equal ids next to each other, so one pass finds a duplicate anywhere among the
  // 17. "/Banner/" and "/banner/" count as distinct although both ignore case, because an
  // expression keeps its text as written.
  std::vector<std::uint64_t> ids;
  for (const char* line : distinct) ids.push_back(id(line));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(NetworkFilterId, AnyOfDiffersFromItsMembers) {
  auto filter = NetworkFilter::parse("ad", false);
  ASSERT_TRUE(filter.has_value());
  // The clone leaves filter unchanged, so the two differ in nothing but the pattern replaced next.
  NetworkFilter fused = filter->clone();
  // One text is a view of a literal, which lives as long as the program, and the other is owned;
  // iteration gives both alike. The first equals the whole original pattern, so the ids differ
  // only if the other member or the kind of pattern takes part.
  fused.pattern = FilterPart::AnyOf({FilterText::view_of("ad"), FilterText::owned("banner")});
  EXPECT_NE(fused.get_id(), filter->get_id());
  std::vector<std::string> texts;
  for (std::string_view text : fused.pattern) texts.emplace_back(text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ad", "banner"}));
  int empty_count = 0;
  // An empty pattern gives no texts at all, not one empty text, so the number of rounds is what
  // counts.
  for ([[maybe_unused]] std::string_view text : FilterPart::Empty()) ++empty_count;
  EXPECT_EQ(empty_count, 0);
}

// There are no leading zeros and no prefix, and zero still prints one digit. 0x5 is 4 + 1 and
// gives 101; the 30 digits of kDefault mean that its highest bit is 2^29.
TEST(NetworkFilterMasks, PrintInBase2) {
  EXPECT_EQ(NetworkFilterMask(0).to_string(), "0");
  EXPECT_EQ(NetworkFilterMask(0x5).to_string(), "101");
  EXPECT_EQ(NetworkFilterMask(M::kDefault).to_string(), "100000001100110001111111111111");
  EXPECT_EQ(NetworkFilterFeaturesMask(0x30).to_string(), "110000");
}

TEST(NetworkFilterTokens, Table) {
  struct Case {
    const char* line;
    TokenKind kind;
    std::vector<std::string> tokens;  // texts whose hashes are expected, in order
    std::vector<std::string> domains = {};  // then these, as sorted hashes
  };
  // Domain limits take precedence over text: "/ads/x$domain=a.example" is filed by its source
  // domain and not under "ads", and source domains come before target ones. A word at an open edge
  // is left out, since "/ads/banner" also has to be found in a URL containing /ads/banners.
  // "banner" is open on both sides and has no token left. A removeparam name is used when host and
  // pattern give nothing, lowered and split at the underscore.
  const Case cases[] = {
      {"||ads.example.com^", TokenKind::kTokens, {"ads", "example", "com"}},
      {"||example.*/x", TokenKind::kTokens, {"example"}},
      // Without a right anchor the last run of a pattern may be cut short.
      {"/ads/banner", TokenKind::kTokens, {"ads"}},
      {"/ads/banner|", TokenKind::kTokens, {"ads", "banner"}},
      {"|https://ads.example/", TokenKind::kTokens, {"https", "ads", "example"}},
      // Only a rule limited to one scheme gets that scheme's token.
      {"||ads.example^$removeparam=x", TokenKind::kTokens, {"ads", "example"}},
      {"|https://$removeparam=utm", TokenKind::kTokens, {"utm", "https"}},
      {"|http://$removeparam=utm", TokenKind::kTokens, {"utm", "http"}},
      {"/ads/x$domain=a.example", TokenKind::kSourceDomains, {}, {"a.example"}},
      {"|https://$domain=a.example|b.example", TokenKind::kSourceDomains, {},
       {"a.example", "b.example"}},
      {"$to=a.example", TokenKind::kTargetDomains, {}, {"a.example"}},
      {"$domain=a.example|~b.example,to=c.example", TokenKind::kSourceDomains, {}, {"a.example"}},
      {"/ads/x$removeparam=Utm_Source", TokenKind::kTokens, {"ads"}},
      {"$removeparam=Utm_Source", TokenKind::kTokens, {"utm", "source"}},
      {"/(ads|banner)/", TokenKind::kNoTokens, {}},
      {"banner", TokenKind::kNoTokens, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto filter = NetworkFilter::parse(c.line, false);
    ASSERT_TRUE(filter.has_value());
    utils::TokenBuffer buffer;
    buffer.push(42);  // emptied first
    // Word and domain hashes share one buffer and look alike, so the returned kind is what tells
    // the caller which of them it holds.
    EXPECT_EQ(filter->get_tokens(buffer), c.kind);
    std::vector<std::uint64_t> expected;
    // Words are expected in the order they appear in the rule and domains in ascending hash order.
    // No row fills both lists.
    for (const std::string& token : c.tokens) expected.push_back(seahash(token));
    for (const std::uint64_t hash : hashes(c.domains)) expected.push_back(hash);
    EXPECT_EQ(std::vector<std::uint64_t>(buffer.begin(), buffer.end()), expected);
  }
}

TEST(NetworkFilterParse, AnyBytesAreSafe) {
  // 1 << 20 is 1,048,576 letters. The same text is accepted as a host, so the parser applies no
  // DNS length limit.
  const std::string huge_pattern(1 << 20, 'a');
  EXPECT_TRUE(NetworkFilter::parse(huge_pattern, false).has_value());
  EXPECT_TRUE(NetworkFilter::parse("||" + huge_pattern + "^", false).has_value());
  std::string many_options = "ad$";
  for (int i = 0; i < 20000; ++i) many_options += "image,";
  // The last option has no comma behind it, because the empty name after a trailing comma would be
  // refused.
  many_options += "script";
  EXPECT_TRUE(NetworkFilter::parse(many_options, false).has_value());
  // The explicit length of 16 keeps the zero byte and what follows it; without it the string would
  // end there. Both results are discarded, since the calls need only return, with a rule or a
  // refusal.
  const std::string junk("\xFF\xFE|$~,=@@||\x00\xC3/^*", 16);
  (void)NetworkFilter::parse(junk, true);
  (void)NetworkFilter::parse_hosts_style(junk, true);
}

}  // namespace
}  // namespace tirn
