/*
 * Pins down how filter list text becomes rules, from a single line up to a whole set of lists.
 * Most line tests go through classify, which folds the parser's two rule kinds and four error
 * kinds into one Outcome, so that run_table can compare a row with a single value. The other tests
 * call the line splitter, the Expires parser, the header reader and FilterSet directly and check
 * the exact values they return. One test also runs a complete list from the source tree through
 * the splitter and the line parser and compares the totals.
 */
#include "engine/lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tirn {
namespace {

enum class Outcome { kNetwork, kCosmetic, kUnsupported, kEmpty, kNetworkError, kCosmeticError };

// Outcomes are compared by these texts, so a failed row prints words instead of enumerator
// numbers. Two outcomes sharing a text would pass as equal.
const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNetwork: return "network rule";
    case Outcome::kCosmetic: return "cosmetic rule";
    case Outcome::kUnsupported: return "unsupported";
    case Outcome::kEmpty: return "empty";
    case Outcome::kNetworkError: return "network error";
    case Outcome::kCosmeticError: return "cosmetic error";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "?";
}

// A successful parse holds one of two rule types, so whatever is not a NetworkFilter counts as
// cosmetic. An error is mapped by its kind alone; its other details are not compared.
Outcome classify(std::string_view line, ParseOptions options = {}) {
  auto result = lists::parse_filter(line, false, options);
  if (result) {
    return std::holds_alternative<NetworkFilter>(*result) ? Outcome::kNetwork : Outcome::kCosmetic;
  }
  switch (result.error().kind) {
    case FilterParseError::Kind::kNetwork: return Outcome::kNetworkError;
    case FilterParseError::Kind::kCosmetic: return Outcome::kCosmeticError;
    case FilterParseError::Kind::kUnsupported: return Outcome::kUnsupported;
    case FilterParseError::Kind::kEmpty: return Outcome::kEmpty;
  }
  return Outcome::kUnsupported;
}

struct LineCase {
  const char* label;
  std::string line;
  Outcome expected;
};

// Uses EXPECT, not ASSERT, so one wrong row does not hide the rows after it. The trace names the
// row, because the failing line is the same for all of them.
void run_table(const std::vector<LineCase>& cases, ParseOptions options) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ": " + c.line);
    EXPECT_STREQ(outcome_name(classify(c.line, options)), outcome_name(c.expected));
  }
}

// Several rows come in pairs that mark a boundary. A sharp followed by white space is a comment,
// yet "#ad" is a network rule. In "a.com#abc##x" the second sharp is four bytes after the first
// and the line is read as cosmetic, while in "a.com#abcd##x" it is five bytes on and the line is a
// network rule. A leading bar, even after "@@", makes the line a network rule although it contains
// "##".
TEST(ParseFilter, StandardLines) {
  run_table(
      {
          {"empty", "", Outcome::kEmpty},
          {"only Unicode white space", " \u0085\u000b\u3000 ", Outcome::kEmpty},
          {"single bar", "|", Outcome::kUnsupported},
          {"single letter", "a", Outcome::kUnsupported},
          {"single letter after trimming", "  a \t", Outcome::kUnsupported},
          {"comment", "! comment", Outcome::kUnsupported},
          {"sharp-space comment", "# comment", Outcome::kUnsupported},
          {"sharp-no-break-space comment", "#\u00a0comment", Outcome::kUnsupported},
          {"sharp and a letter is a network rule", "#ad", Outcome::kNetwork},
          {"format header", "[Adblock Plus 2.0]", Outcome::kUnsupported},
          {"format header prefix, anything after", "[Adblock", Outcome::kUnsupported},
          {"other bracketed name", "[uBlock]", Outcome::kNetwork},
          {"generic hiding", "##.ad", Outcome::kCosmetic},
          {"exception hiding", "a.com#@#.ad", Outcome::kCosmetic},
          {"procedural", "a.com#?#.ad", Outcome::kCosmetic},
          {"second sharp four bytes on", "a.com#abc##x", Outcome::kCosmeticError},
          {"second sharp five bytes on", "a.com#abcd##x", Outcome::kNetwork},
          {"cosmetic parse error", "#@#.ad", Outcome::kCosmeticError},
          {"html filter with $$", "a.com$$script", Outcome::kUnsupported},
          {"bar-anchored with sharps is network", "|https://a.com/##x", Outcome::kNetwork},
          {"exception bar-anchored with sharps is network", "@@|https://a.com/##x",
           Outcome::kNetwork},
          {"host rule", "||ads.example.com^", Outcome::kNetwork},
          {"plain pattern", "/banner/ad.", Outcome::kNetwork},
          {"network error", "||a.com^$~badfilter", Outcome::kNetworkError},
          {"trimmed before parsing", "\u3000||a.com^ ", Outcome::kNetwork},
      },
      ParseOptions{});
}

// A rule of the kind that was not asked for is reported as unsupported, the same outcome as a
// comment, and not as a parse error.
TEST(ParseFilter, RuleTypesFilterKinds) {
  const ParseOptions network_only{FilterFormat::kStandard, RuleTypes::kNetworkOnly, {}};
  const ParseOptions cosmetic_only{FilterFormat::kStandard, RuleTypes::kCosmeticOnly, {}};
  EXPECT_EQ(classify("##.ad", network_only), Outcome::kUnsupported);
  EXPECT_EQ(classify("a.com#@#.ad", network_only), Outcome::kUnsupported);
  EXPECT_EQ(classify("||a.com^", network_only), Outcome::kNetwork);
  EXPECT_EQ(classify("||a.com^", cosmetic_only), Outcome::kUnsupported);
  EXPECT_EQ(classify("/ad.", cosmetic_only), Outcome::kUnsupported);
  EXPECT_EQ(classify("##.ad", cosmetic_only), Outcome::kCosmetic);
}

TEST(ParseFilter, CosmeticRulesGetTheListPermission) {
  const ParseOptions options{FilterFormat::kStandard, RuleTypes::kAll, PermissionMask{0x03}};
  // The permission belongs to the list, not to the line, so it has to arrive through the options.
  // 0x03 is a non-default mask, which shows that the parser copied it.
  auto result = lists::parse_filter("a.com##+js(x)", true, options);
  ASSERT_TRUE(result.has_value());
  const auto& rule = std::get<CosmeticFilter>(*result);
  EXPECT_EQ(rule.permission, PermissionMask{0x03});
  EXPECT_EQ(rule.raw_line, "a.com##+js(x)");
}

// In this format "##" has no cosmetic meaning and "#" starts a comment even without a space after
// it. A line holds either a host or an address and a host, so a third field makes it unsupported,
// while a malformed host is a network error.
TEST(ParseFilter, HostsLines) {
  const ParseOptions hosts{FilterFormat::kHosts, RuleTypes::kAll, {}};
  run_table(
      {
          {"address and host", "0.0.0.0 ads.example.com", Outcome::kNetwork},
          {"host alone", "ads.example.com", Outcome::kNetwork},
          {"tab separated, trailing comment", "127.0.0.1\tads.example.com # tracker",
           Outcome::kNetwork},
          {"localhost", "127.0.0.1 localhost", Outcome::kUnsupported},
          {"three fields", "127.0.0.1 a.com b.com", Outcome::kUnsupported},
          {"comment line", "# a comment", Outcome::kUnsupported},
          {"sharp comment without space", "#comment", Outcome::kUnsupported},
          {"bang line", "! title", Outcome::kUnsupported},
          {"empty", "   ", Outcome::kEmpty},
          {"cosmetic-looking line is just a host", "a.com##.ad", Outcome::kNetwork},
          {"bad host", "0.0.0.0 a/b", Outcome::kNetworkError},
      },
      hosts);
  // A hosts line can only give a network rule, so a cosmetic-only list takes nothing from it.
  const ParseOptions hosts_cosmetic{FilterFormat::kHosts, RuleTypes::kCosmeticOnly, {}};
  EXPECT_EQ(classify("0.0.0.0 ads.example.com", hosts_cosmetic), Outcome::kUnsupported);

  // Covers three clean-ups in one line: the run of spaces counts as one separator, the trailing
  // comment is dropped and the host is lowercased.
  auto rule = lists::parse_filter("0.0.0.0   Ads.Example.com  # x", false, hosts);
  ASSERT_TRUE(rule.has_value());
  const auto& network = std::get<NetworkFilter>(*rule);
  ASSERT_TRUE(network.hostname.has_value());
  EXPECT_EQ(network.hostname->view(), "ads.example.com");
}

TEST(ParseFilters, SplitsLinesAndSortsKinds) {
  const std::string text =
      "! Title: t\r\n"
      "||a.com^\r\n"
      "##.ad\n"
      "\n"
      "bad#@#\n"
      "||b.com^\n"
      "b.com##.x";
  // Of the seven lines, the title, the empty line and "bad#@#" give no rule and do not stop the
  // parse. The other four are sorted by kind and keep their order in the text within each kind.
  const lists::ParsedRules rules = lists::parse_filters(text, true, ParseOptions{});
  ASSERT_EQ(rules.network.size(), 2u);
  ASSERT_EQ(rules.cosmetic.size(), 2u);
  EXPECT_EQ(rules.network[0].raw_line->view(), "||a.com^");
  EXPECT_EQ(rules.network[1].raw_line->view(), "||b.com^");
  EXPECT_EQ(rules.cosmetic[0].raw_line, "##.ad");
  EXPECT_EQ(rules.cosmetic[1].raw_line, "b.com##.x");
}

// A newline ends a line rather than starting a new one, so "a\n" is one line and "\n" is one empty
// line. A carriage return is removed only directly before a newline; the one inside "a\rb" stays.
// The results are views, so the text must outlive them.
TEST(SplitLines, Forms) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(lists::split_lines(""), Lines{});
  EXPECT_EQ(lists::split_lines("a"), Lines{"a"});
  EXPECT_EQ(lists::split_lines("a\n"), Lines{"a"});
  EXPECT_EQ(lists::split_lines("a\r\n\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(lists::split_lines("\n"), Lines{""});
  EXPECT_EQ(lists::split_lines("a\rb\n"), Lines{"a\rb"});
}

TEST(ExpiresInterval, TryFrom) {
  using Unit = ExpiresInterval::Unit;
  struct Case {
    const char* text;
    std::optional<ExpiresInterval> expected;
  };
  // The accepted ranges end at 14 days and at 336 hours, which is the same span (14 * 24). 256 and
  // 70000 do not fit in 8 and 16 bits, so they also guard against a number that wraps before the
  // range check. Text after the unit is ignored, but the unit's case and the single space before
  // it are strict.
  const Case cases[] = {
      {"4 days (update frequency)", ExpiresInterval{Unit::kDays, 4}},
      {"1 day", ExpiresInterval{Unit::kDays, 1}},
      {"14 days", ExpiresInterval{Unit::kDays, 14}},
      {"0004 days", ExpiresInterval{Unit::kDays, 4}},
      {"336 hours", ExpiresInterval{Unit::kHours, 336}},
      {"1 hour", ExpiresInterval{Unit::kHours, 1}},
      {"15 days", std::nullopt},
      {"0 hours", std::nullopt},
      {"337 hours", std::nullopt},
      {"256 days", std::nullopt},
      {"70000 hours", std::nullopt},
      {"+4 days", std::nullopt},
      {"-4 days", std::nullopt},
      {"4 Days", std::nullopt},
      {"4", std::nullopt},
      {"4days", std::nullopt},
      {" 4 days", std::nullopt},
      {"4  days", std::nullopt},
      {"4 weeks", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpiresInterval::try_from(c.text), c.expected);
  }
}

TEST(ReadListMetadata, Header) {
  using Unit = ExpiresInterval::Unit;
  struct Case {
    const char* label;
    std::string text;
    FilterListMetadata expected;
  };
  // The scan goes on through lines starting with "!" or "[" and ends at the first other line, an
  // empty one included. A key ends at the first ": ", so "! Title:   a" keeps two of its three
  // spaces. For the same reason "! Expires:  4 days" leaves " 4 days", which try_from refuses. A
  // refused Expires does not fill the field, so a later valid one still counts, whereas a second
  // title is ignored.
  const Case cases[] = {
      {"all four keys",
       "[Adblock Plus 2.0]\n! Title: EasyList\n! Homepage: https://x.example/\n"
       "! Expires: 4 days (update frequency)\n! Redirect: https://y.example/list.txt\n||a^",
       {"EasyList", "https://x.example/", ExpiresInterval{Unit::kDays, 4},
        "https://y.example/list.txt"}},
      {"CRLF lines", "! Title: T\r\n! Homepage: H\r\n", {"T", "H", std::nullopt, std::nullopt}},
      {"after an empty line: not read", "! Version: 1\n\n! Title: T", {}},
      {"after a rule: not read", "||a.com^\n! Title: T", {}},
      {"bracket lines do not stop the scan", "[a]\n[b]\n! Title: T", {"T"}},
      {"no space after colon", "! Title:T", {}},
      {"nothing after colon", "! Title: ", {}},
      {"value keeps later ': '", "! Title: a: b", {"a: b"}},
      {"value keeps extra leading spaces", "! Title:   a", {"  a"}},
      {"first title wins", "! Title: one\n! Title: two", {"one"}},
      {"keys are case sensitive", "! title: t", {}},
      {"bad Expires then a good one",
       "! Expires: 15 days\n! Expires: 2 days",
       {std::nullopt, std::nullopt, ExpiresInterval{Unit::kDays, 2}, std::nullopt}},
      {"two spaces after Expires colon", "! Expires:  4 days", {}},
      {"surrounding white space trimmed", "!   Title: T  ", {"T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(lists::read_list_metadata(c.text), c.expected);
  }
}

TEST(ReadListMetadata, LooksOnlyAtTheFirst1024Bytes) {
  // A title line that starts before byte 1024 is cut there.
  std::string text;
  while (text.size() < 1000) text += "! Comment: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n";
  // Makes the filler exactly 1000 bytes, ending in a newline, so that whatever is appended starts
  // a new line at byte 1000.
  text.resize(1000);
  text.back() = '\n';
  std::string with_title = text + "! Title: " + std::string(100, 'y');
  const FilterListMetadata cut = lists::read_list_metadata(with_title);
  ASSERT_TRUE(cut.title.has_value());
  // "! Title: " takes 9 bytes, which leaves 15 of the 100 letters before byte 1024.
  EXPECT_EQ(cut.title->size(), 1024u - 1000u - 9u);

  // A title entirely past byte 1024 is never seen.
  std::string late = text + std::string(30, '!') + "\n! Title: late";
  // The filler line of 30 marks and its newline push the title to byte 1031. That line starts with
  // "!", so it is the byte limit and not the end of the header that hides the title.
  EXPECT_EQ(lists::read_list_metadata(late).title, std::nullopt);

  // A cut inside a multi-byte character moves back to its start.
  std::string multibyte = text + "! Title: " + std::string(14, 'a') + "\u3042" + "zz";
  // The prefix and 14 letters end at byte 1023, so the three-byte character covers 1023 to 1025
  // and the limit falls after its first byte. Without text past 1024 there would be no cut to
  // test.
  ASSERT_GT(multibyte.size(), 1024u);
  const FilterListMetadata moved = lists::read_list_metadata(multibyte);
  EXPECT_EQ(moved.title, std::string(14, 'a'));
}

TEST(FilterSet, AddFilterList) {
  FilterSet set(true);
  auto [first, first_index] = set.add_filter_list("! Title: One\n||a.com^\n");
  EXPECT_EQ(first.title, "One");
  EXPECT_EQ(first_index, 0u);
  auto [hosts, hosts_index] =
      set.add_filter_list("! Title: ignored\n0.0.0.0 a.com\n", ParseOptions{FilterFormat::kHosts});
  // The title line is a comment in the hosts format, and no metadata is read from such a list. The
  // returned index is the list's position in set.lists.
  EXPECT_EQ(hosts, FilterListMetadata{});
  EXPECT_EQ(hosts_index, 1u);
  ASSERT_EQ(set.lists.size(), 2u);
  EXPECT_EQ(set.lists[0].metadata.title, "One");
  EXPECT_EQ(set.lists[1].options.format, FilterFormat::kHosts);
  EXPECT_TRUE(set.debug);
}

// The core's built-in list has a fixed shape: a title-only header and
// 4,576 lines of which 4,516 are network rules, 54 cosmetic rules and 6
// rejected (comments, headings and empty lines).
TEST(ParseFilter, BuiltInListClassification) {
  // Opened in binary mode so that the line endings reach split_lines unchanged on every platform.
  std::ifstream in(TIRN_SOURCE_DIR "/core/builtin_filter_list.txt", std::ios::binary);
  if (!in) GTEST_SKIP() << "no built-in list in this tree";
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::size_t network = 0, cosmetic = 0, rejected = 0;
  const std::vector<std::string_view> lines = lists::split_lines(text);
  for (std::string_view line : lines) {
    auto parsed = lists::parse_filter(line, false, ParseOptions{});
    if (!parsed) {
      ++rejected;
    } else if (std::holds_alternative<NetworkFilter>(*parsed)) {
      ++network;
    } else {
      ++cosmetic;
    }
  }
  // The three kinds add up to the line total (4516 + 54 + 6 = 4576). An edit to the list has to
  // update these numbers too.
  EXPECT_EQ(lines.size(), 4576u);
  EXPECT_EQ(network, 4516u);
  EXPECT_EQ(cosmetic, 54u);
  EXPECT_EQ(rejected, 6u);
  const FilterListMetadata metadata = lists::read_list_metadata(text);
  EXPECT_TRUE(metadata.title.has_value());
  EXPECT_FALSE(metadata.homepage || metadata.expires || metadata.redirect);
}

TEST(ParseFilter, AnyBytesNeverCrash) {
  // Strings with a zero byte need an explicit length, because a plain literal would end there.
  // Others stop in the middle of a UTF-8 sequence: "\xe3\x80" is the first two bytes of a
  // three-byte character. The results are dropped, since returning at all is what is tested.
  const std::string lines[] = {
      std::string("\0", 1), std::string("#\0#", 3), "\xff\xfe", "##\xc3", "\xe3\x80",
      std::string(200000, '|'), "@@|", "#\xc2\xa0", "a#", "#"};
  for (const ParseOptions options :
       {ParseOptions{}, ParseOptions{FilterFormat::kHosts, RuleTypes::kAll, {}}}) {
    for (const std::string& line : lines) (void)lists::parse_filter(line, true, options);
  }
}

}  // namespace
}  // namespace tirn
