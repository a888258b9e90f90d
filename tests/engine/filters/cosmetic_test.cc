/*
 * Checks how a cosmetic filter line becomes a selector, sorted lists of domain hashes, mask bits
 * and an optional action, and which error a refused line gives. Two tables drive the parser, one
 * with the fields expected of accepted lines and one with the error expected of refused ones.
 * Later tests build on parsed filters to check the plain selector, the generic twin of a rule with
 * negated domains, and equality between marker forms. The last two cover the JSON text of actions
 * and operators and the hashing of host name suffixes.
 */
#include "engine/filters/cosmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/utils/seahash.h"

namespace tirn {
namespace {

using Hashes = std::vector<std::uint64_t>;
using Kind = CosmeticFilterAction::Kind;

// Sorts the hashes because the parsed lists are compared element by element and come out in
// ascending hash order, not in the order of the names on the line. Duplicates are kept, as the
// parser keeps them.
Hashes hashes(std::initializer_list<std::string_view> names) {
  Hashes out;
  for (std::string_view name : names) out.push_back(seahash(name));
  std::sort(out.begin(), out.end());
  return out;
}

// For tests that need a filter and not the parse result. A function that returns a value cannot
// use the ASSERT macros, so a failed parse is recorded with EXPECT and an empty filter is
// returned, which keeps the result from being dereferenced without a value.
CosmeticFilter parse_ok(std::string_view line) {
  auto result = CosmeticFilter::parse(line, false, PermissionMask{});
  EXPECT_TRUE(result.has_value()) << line;
  if (!result) return {};
  return *result;
}

// What a successfully parsed line should hold; absent lists stay nullopt.
struct Expect {
  // For a script rule this is the text between the parentheses of "+js(...)", so "a.com##+js()"
  // gives an empty string.
  std::string selector;
  // An absent list differs from an empty one in the comparison: ",,##.ad" must leave all four
  // lists at nullopt.
  std::optional<Hashes> hostnames = std::nullopt;
  std::optional<Hashes> not_hostnames = std::nullopt;
  std::optional<Hashes> entities = std::nullopt;
  std::optional<Hashes> not_entities = std::nullopt;
  // Compared as a whole with the bits of the parsed mask, so an unexpected extra bit fails the
  // case too.
  std::uint8_t mask = 0;
  // An empty action is still an action: "a.com##.ad {}" must give a style with an empty argument,
  // not nullopt.
  std::optional<CosmeticFilterAction> action = std::nullopt;
};

// Whether a rule counts as generic depends on the text before the marker, not on the lists built
// from it: ",#@#.ad" parses without a list, while "#@#.ad" is refused. ASCII names are hashed with
// their case and blanks as written; a non-ASCII name is first converted to its lower-case "xn--"
// form.
TEST(CosmeticFilterParse, AcceptedLines) {
  struct Case {
    const char* label;
    std::string line;
    Expect expect;
  };
  // The style operator is looked for before the other operators, wherever it stands, and its
  // argument runs to the last ')'. Thus ".a:style(b):remove-attr(c)" gives the selector ".a" and
  // the argument "b):remove-attr(c", while ".a:remove-attr(c):style(b)" leaves ":remove-attr(c)"
  // in the selector. In the brace form the last '{' opens the body, so "a{b} {c}" gives "a{b}" and
  // "c". The body means removal when it reads "remove: true;", but a blank before the semicolon
  // turns it into ordinary style text.
  const Case cases[] = {
      {"generic hiding", "##.ad", {.selector = ".ad"}},
      {"procedural mark parses as plain", "#?#.ad", {.selector = ".ad"}},
      {"selector part trimmed, Unicode blanks too", "a.com##\u00a0 .ad \u000b",
       {.selector = ".ad", .hostnames = hashes({"a.com"})}},
      {"two hosts and a double comma", "a.com,,b.com##.ad",
       {.selector = ".ad", .hostnames = hashes({"a.com", "b.com"})}},
      {"only commas: no lists, yet not generic", ",,##.ad", {.selector = ".ad"}},
      {"only commas: an exception is allowed", ",#@#.ad",
       {.selector = ".ad", .mask = CosmeticFilterMask::kUnhide}},
      {"only commas: an action is allowed", ",##.ad:remove()",
       {.selector = ".ad", .action = CosmeticFilterAction::remove()}},
      {"upper-case ASCII hashed as written", "A.com##.ad",
       {.selector = ".ad", .hostnames = hashes({"A.com"})}},
      {"non-ASCII host converted and lowered", "B\u00fccher.de##.ad",
       {.selector = ".ad", .hostnames = hashes({"xn--bcher-kva.de"})}},
      {"white space inside a piece stays", " a.com##.ad",
       {.selector = ".ad", .hostnames = hashes({" a.com"})}},
      {"entity stores the bare name", "google.*##.ad",
       {.selector = ".ad", .entities = hashes({"google"})}},
      {"negated entity", "~google.*,a.com##.ad",
       {.selector = ".ad", .hostnames = hashes({"a.com"}), .not_entities = hashes({"google"})}},
      {"negated host", "~a.com##.ad", {.selector = ".ad", .not_hostnames = hashes({"a.com"})}},
      {"lone tilde hashes the empty name", "~##.ad",
       {.selector = ".ad", .not_hostnames = hashes({""})}},
      {"duplicates kept", "a.com,a.com##.ad",
       {.selector = ".ad", .hostnames = Hashes{seahash("a.com"), seahash("a.com")}}},
      {"regex domain beside a plain one is dropped", "/ads/,a.com##.ad",
       {.selector = ".ad", .hostnames = hashes({"a.com"})}},
      {"exception", "a.com#@#.ad",
       {.selector = ".ad", .hostnames = hashes({"a.com"}), .mask = CosmeticFilterMask::kUnhide}},
      {"procedural exception", "a.com#@?#.ad",
       {.selector = ".ad", .hostnames = hashes({"a.com"}), .mask = CosmeticFilterMask::kUnhide}},
      {"script", "a.com##+js(set, x, 1)",
       {.selector = "set, x, 1", .hostnames = hashes({"a.com"}),
        .mask = CosmeticFilterMask::kScriptInject}},
      {"script with empty arguments", "a.com##+js()",
       {.selector = "", .hostnames = hashes({"a.com"}), .mask = CosmeticFilterMask::kScriptInject}},
      {"script keeps white space inside the parentheses", "a.com##+js( )",
       {.selector = " ", .hostnames = hashes({"a.com"}), .mask = CosmeticFilterMask::kScriptInject}},
      {"script exception", "a.com#@#+js(x)",
       {.selector = "x", .hostnames = hashes({"a.com"}),
        .mask = CosmeticFilterMask::kUnhide | CosmeticFilterMask::kScriptInject}},
      {"style operator", "a.com##.ad:style(color: red)",
       {.selector = ".ad", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "color: red"}}},
      {"style at the start gives an empty selector", "a.com##:style(x)",
       {.selector = "", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "x"}}},
      {"style wins over a later remove-attr and runs to the last paren",
       "a.com##.a:style(b):remove-attr(c)",
       {.selector = ".a", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "b):remove-attr(c"}}},
      {"style wins even when remove-attr stands earlier", "a.com##.a:remove-attr(c):style(b)",
       {.selector = ".a:remove-attr(c)", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "b"}}},
      {"remove-attr", "a.com##div:remove-attr(onclick)",
       {.selector = "div", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kRemoveAttr, "onclick"}}},
      {"remove-class of nothing", "a.com##div:remove-class()",
       {.selector = "div", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kRemoveClass, ""}}},
      {"remove operator", "a.com##.ad:remove()",
       {.selector = ".ad", .hostnames = hashes({"a.com"}), .action = CosmeticFilterAction::remove()}},
      {"brace remove true", "a.com##.ad { remove: true; }",
       {.selector = ".ad", .hostnames = hashes({"a.com"}), .action = CosmeticFilterAction::remove()}},
      {"brace remove with a space before ';' is a style", "a.com##.ad { remove: true ; }",
       {.selector = ".ad", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "remove: true ;"}}},
      {"brace style", "a.com##.ad {color:red}",
       {.selector = ".ad", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "color:red"}}},
      {"brace with empty body", "a.com##.ad {}",
       {.selector = ".ad", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, ""}}},
      {"brace takes the last '{'", "a.com##a{b} {c}",
       {.selector = "a{b}", .hostnames = hashes({"a.com"}),
        .action = CosmeticFilterAction{Kind::kStyle, "c"}}},
      {"id selector after the marker", "a.com###banner",
       {.selector = "#banner", .hostnames = hashes({"a.com"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = CosmeticFilter::parse(c.line, false, PermissionMask{});
    // The error is printed as a number, its position in the enum. A failed ASSERT leaves the whole
    // test, so the cases after it do not run.
    ASSERT_TRUE(result.has_value()) << "error " << static_cast<int>(result.error());
    const CosmeticFilter& f = *result;
    // Must stop the test on failure, since the next lines index the first element. Operators such
    // as ":style(...)" end up in the action and add no step to the selector list.
    ASSERT_EQ(f.selector.size(), 1u);
    EXPECT_EQ(f.selector[0].kind, CosmeticFilterOperator::Kind::kCssSelector);
    EXPECT_EQ(f.selector[0].arg, c.expect.selector);
    EXPECT_EQ(f.hostnames, c.expect.hostnames);
    EXPECT_EQ(f.not_hostnames, c.expect.not_hostnames);
    EXPECT_EQ(f.entities, c.expect.entities);
    EXPECT_EQ(f.not_entities, c.expect.not_entities);
    EXPECT_EQ(f.mask.bits, c.expect.mask);
    EXPECT_EQ(f.action, c.expect.action);
    // The second argument of parse was false, so the source line must not be kept.
    EXPECT_EQ(f.raw_line, std::nullopt);
  }
}

// Each line has to fail with one exact error, which also fixes the order of the checks where a
// line breaks more than one rule.
TEST(CosmeticFilterParse, Errors) {
  using E = CosmeticFilterError;
  struct Case {
    const char* label;
    std::string line;
    CosmeticFilterError error;
  };
  // "#@x#.ad" has both a missing domain and a bad marker and must report the missing domain; with
  // "a.com" in front the same marker gives kUnsupportedForm. A regex domain is refused when it
  // stands alone, although the accepted lines show it being dropped beside a plain host. Negated
  // domains are refused in exceptions for hosts and entities alike, even next to a positive one as
  // in "b.com,~a.*#@#.ad".
  const Case cases[] = {
      {"no marker", "a.com", E::kMissingMarker},
      {"sharp at the end", "a.com#", E::kUnsupportedForm},
      {"no second sharp", "a.com#.ad", E::kUnsupportedForm},
      {"dollar between the sharps", "a.com#$#.ad", E::kUnsupportedForm},
      {"percent between the sharps", "a.com#%#.ad", E::kUnsupportedForm},
      {"at followed by junk", "a.com#@x#.ad", E::kUnsupportedForm},
      {"generic exception", "#@#.ad", E::kExceptionWithoutDomain},
      {"generic exception is reported before a bad marker", "#@x#.ad", E::kExceptionWithoutDomain},
      {"generic script", "##+js(x)", E::kScriptWithoutDomain},
      {"generic style", "##.ad:style(color: red)", E::kActionWithoutDomain},
      {"generic remove", "##.ad:remove()", E::kActionWithoutDomain},
      {"negated host in an exception", "~a.com#@#.ad", E::kNegatedException},
      {"negated entity in an exception", "b.com,~a.*#@#.ad", E::kNegatedException},
      {"nothing after marker", "a.com##", E::kNothingAfterMarker},
      {"only Unicode white space after marker", "a.com##\u0085\u3000", E::kNothingAfterMarker},
      {"html filter", "a.com##^script", E::kHtmlFilter},
      {"bad script arguments", "a.com##+js(x, \"open)", E::kBadScriptArguments},
      {"bracket prefix", "[a.com]##.ad", E::kBracketPrefix},
      {"only a regex domain", "/ads/##.ad", E::kUnsupportedForm},
      {"non-ASCII domain IDNA refuses", "\ufffd.com##.ad", E::kDomainNotConvertible},
      {"non-ASCII domain mapped to nothing", "\u00ad##.ad", E::kDomainNotConvertible},
      {"invalid UTF-8 domain", "\xff\xfe.com##.ad", E::kDomainNotConvertible},
      {"brace without '{'", "a.com##.ad}", E::kBadActionSyntax},
      {"brace '{' at the start", "a.com##{color:red}", E::kBadActionSyntax},
      {"brace with only white space before '{'", "a.com##  {color:red}", E::kBadActionSyntax},
      {"brace remove false", "a.com##.ad {remove: false}", E::kBadActionSyntax},
      {"style not closed by ')'", "a.com##.ad:style(color: red) x", E::kBadActionSyntax},
      {"quoted remove-attr", "a.com##div:remove-attr(\"x\")", E::kUnsupportedForm},
      {"regex remove-class", "a.com##div:remove-class(/x/)", E::kUnsupportedForm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = CosmeticFilter::parse(c.line, false, PermissionMask{});
    // The error may be read only when the result holds no value, so an accepted line has to end
    // the test here.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

// The second argument of parse decides whether the raw line is kept, and the third must come back
// unchanged in the filter.
TEST(CosmeticFilterParse, DebugKeepsLineAndPermissionIsCopied) {
  auto result = CosmeticFilter::parse("a.com##.ad", true, PermissionMask{0x05});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->raw_line, "a.com##.ad");
  EXPECT_EQ(result->permission, PermissionMask{0x05});
}

// Compares whole filters, so the '?' in the marker may leave no trace in any compared field, for
// hiding rules and exceptions alike.
TEST(CosmeticFilterParse, ProceduralMarkerEqualsPlainMarker) {
  EXPECT_EQ(parse_ok("a.com#?#.ad"), parse_ok("a.com##.ad"));
  EXPECT_EQ(parse_ok("a.com#@?#.ad"), parse_ok("a.com#@#.ad"));
}

TEST(CosmeticFilterParse, AnyBytesNeverCrash) {
  // The first string is given its length because construction from a plain char pointer would stop
  // at the first zero byte. Others leave a script or style call half open, repeat the marker
  // character 100000 times, split a two-byte UTF-8 sequence around the marker, or end inside a
  // three-byte one. The outcome of each parse is ignored; returning at all is the check.
  const std::string lines[] = {
      std::string("a\0b##\0", 6), "#", "##", "#@", "#@#", "a##+js(", "a##+js)", "a##:style(",
      "a##:remove()", std::string(100000, '#'), "\xc3##\xa9", "a.com##\xe3\x80",
  };
  for (const std::string& line : lines) {
    (void)CosmeticFilter::parse(line, true, PermissionMask{});
  }
}

// The selector text is given out only when the list is a single CSS step. A single step of another
// kind, or a CSS step followed by another operator, must give nullopt, or a caller would take part
// of a procedural selector for the whole.
TEST(CosmeticFilter, PlainCssSelector) {
  EXPECT_EQ(parse_ok("##.ad").plain_css_selector(), ".ad");
  CosmeticFilter procedural = parse_ok("##.ad");
  // The steps are set by hand because a parsed line, as the table of accepted lines shows, yields
  // a single CSS step.
  procedural.selector = {{CosmeticFilterOperator::Kind::kHasText, "x"}};
  EXPECT_EQ(procedural.plain_css_selector(), std::nullopt);
  procedural.selector = {{CosmeticFilterOperator::Kind::kCssSelector, "a"},
                         {CosmeticFilterOperator::Kind::kUpward, "1"}};
  EXPECT_EQ(procedural.plain_css_selector(), std::nullopt);
}

// A hiding rule whose domains are all negated has a twin with the same selector and mask but no
// domain lists.
TEST(CosmeticFilter, HiddenGenericRule) {
  const CosmeticFilter negated_only = parse_ok("~a.com,~b.*##.ad");
  const std::optional<CosmeticFilter> twin = negated_only.hidden_generic_rule();
  ASSERT_TRUE(twin.has_value());
  EXPECT_FALSE(twin->has_domain_lists());
  EXPECT_EQ(twin->selector, negated_only.selector);
  EXPECT_EQ(twin->mask, negated_only.mask);

  // Each line breaks one condition for a twin: a positive host beside the negated one, no domains
  // at all, an action, a script, and a positive entity beside a negated host.
  const char* without_twin[] = {"a.com,~b.com##.ad", "##.ad", "~a.com##.ad:style(x)",
                                "~a.com##+js(x)", "a.*,~b.com##.ad"};
  for (const char* line : without_twin) {
    SCOPED_TRACE(line);
    EXPECT_EQ(parse_ok(line).hidden_generic_rule(), std::nullopt);
  }
}

// Compares exact text, so key order and escaping count as well. A removal has no "arg" key, while
// the other actions write theirs. Quotes and control characters are escaped, but the slash and the
// non-ASCII letter are written as they are.
TEST(CosmeticFilterJson, ActionsAndOperators) {
  EXPECT_EQ(to_json_text(CosmeticFilterAction::remove().to_json()), R"({"type":"remove"})");
  EXPECT_EQ(to_json_text(CosmeticFilterAction{Kind::kStyle, "a:\"b\"/c"}.to_json()),
            R"({"type":"style","arg":"a:\"b\"/c"})");
  EXPECT_EQ(to_json_text(CosmeticFilterAction{Kind::kRemoveAttr, "x"}.to_json()),
            R"({"type":"remove-attr","arg":"x"})");
  EXPECT_EQ(to_json_text(CosmeticFilterAction{Kind::kRemoveClass, "\x01\n"}.to_json()),
            R"({"type":"remove-class","arg":"\u0001\n"})");
  EXPECT_EQ(to_json_text(
                CosmeticFilterOperator{CosmeticFilterOperator::Kind::kMatchesCssBefore, "é"}.to_json()),
            R"({"type":"matches-css-before","arg":"é"})");
  // Ill-formed UTF-8 cannot make the writer fail.
  EXPECT_EQ(to_json_text(CosmeticFilterOperator{CosmeticFilterOperator::Kind::kXpath, "\xff"}.to_json()),
            "{\"type\":\"xpath\",\"arg\":\"\xef\xbf\xbd\"}");
}

// The hashes run from the shortest suffix to the longest, and each suffix stops at the end
// position. In "a.b.c.d" with end 7 and start 4, the first is "c.d", whose 'c' is at index 4, and
// then one label is added on the left at a time. With end 3, "a.b.c" is treated as "a.b". Start 0
// leaves just the whole host, and end 0 gives nothing.
TEST(GetHashesFromLabels, Table) {
  struct Case {
    const char* label;
    std::string host;
    std::size_t end;
    std::size_t start;
    std::vector<std::string_view> expected;
  };
  const Case cases[] = {
      {"end 0", "a.b.c", 0, 0, {}},
      {"start 0: whole host only", "a.b.c.d", 7, 0, {"a.b.c.d"}},
      {"start at third label", "a.b.c.d", 7, 4, {"c.d", "b.c.d", "a.b.c.d"}},
      {"start at the end", "a.b.c", 5, 5, {"c", "b.c", "a.b.c"}},
      {"end short of the host", "a.b.c", 3, 3, {"b", "a.b"}},
      {"one label", "localhost", 9, 9, {"localhost"}},
      {"positions past the host are clamped", "a.b", 50, 60, {"b", "a.b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::uint64_t> expected;
    // The hashes stay in the order of the table and are not sorted as in hashes(), because the
    // order of the result is part of what is checked.
    for (std::string_view text : c.expected) expected.push_back(seahash(text));
    EXPECT_EQ(get_hashes_from_labels(c.host, c.end, c.start), expected);
  }
}

}  // namespace
}  // namespace tirn
