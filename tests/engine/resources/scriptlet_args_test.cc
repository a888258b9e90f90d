/*
 * Checks the splitting of a scriptlet's text into its name and arguments, and the search for the
 * next separator that no backslash escapes. Parsing gives an empty optional for malformed quoting,
 * which differs from the empty list that blank text gives. The search also reports whether it
 * stepped over an escaped separator on its way.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/resources/scriptlet_args.h"

namespace tirn::resource_storage {
namespace {

using Args = std::vector<std::string>;

TEST(ParseScriptletArgs, Table) {
  struct Case {
    const char* label;
    std::string text;
    std::optional<Args> expected;
  };
  // An argument may be empty at the start or in the middle, but a trailing comma does not open
  // another. Unquoted text loses the backslash before an escaped comma while backslash pairs stay:
  // a\\\,b has three backslashes, so the comma is escaped and a\\,b remains. Quoted text keeps its
  // backslashes and inner white space.
  const Case cases[] = {
      {"empty", "", Args{}},
      {"white space only", " \t\n ", Args{}},
      {"unicode white space only", "\xE3\x80\x80\xC2\xA0", Args{}},
      {"name alone", "noop", Args{"noop"}},
      {"escaped comma, then quoted comma",
       "foo, a\\, b, \"c, d\"", Args{"foo", "a, b", "c, d"}},
      {"empty middle argument", "a,,b", Args{"a", "", "b"}},
      {"leading comma", ",a", Args{"", "a"}},
      {"trailing comma adds nothing", "a,", Args{"a"}},
      {"trailing white space trimmed", "a , b \t", Args{"a", "b"}},
      {"unicode trailing white space trimmed", "a\xC2\xA0, b", Args{"a", "b"}},
      {"single and back quotes", "'x' , `y`", Args{"x", "y"}},
      {"quoted keeps inner white space", "\" a \"", Args{" a "}},
      {"quote inside unquoted argument", "a\"b, c", Args{"a\"b", "c"}},
      {"escaped closing quote keeps its backslash", "\"a\\\"b\"", Args{"a\\\"b"}},
      {"double backslash before comma separates", "a\\\\,b", Args{"a\\\\", "b"}},
      {"other backslash pairs stay", "a\\x\\,b", Args{"a\\x,b"}},
      {"double backslash kept when unescaping", "a\\\\\\,b", Args{"a\\\\,b"}},
      {"lone final backslash dropped when unescaping", "a\\,b\\", Args{"a,b"}},
      {"invalid utf-8 is an ordinary character", "\xFF, \xFE\xC3", Args{"\xFF", "\xFE\xC3"}},
      {"unclosed double quote", "\"unclosed", std::nullopt},
      {"unclosed single quote after name", "set, 'x", std::nullopt},
      {"text after closing quote", "\"a\" b", std::nullopt},
      {"white space then comma after quote", "\"a\"  , b", Args{"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parse_scriptlet_args(c.text), c.expected);
  }
}

TEST(IndexNextUnescapedSeparator, Table) {
  struct Case {
    const char* label;
    std::string text;
    char separator;
    std::optional<std::size_t> position;
    bool passed_escaped;
  };
  // Parity decides: an odd run of backslashes escapes the separator, an even run does not. In
  // \\\'x' the quote at index 3 follows three backslashes, so the search passes it and stops at
  // index 5.
  const Case cases[] = {
      {"plain", "ab,c", ',', 2, false},
      {"none", "abc", ',', std::nullopt, false},
      {"escaped then plain", "a\\,b,c", ',', 4, true},
      {"only escaped", "a\\,b", ',', std::nullopt, true},
      {"even backslashes do not escape", "\\\\,", ',', 2, false},
      {"three backslashes escape a quote", "\\\\\\'x'", '\'', 5, true},
      {"separator first", ",", ',', 0, false},
      {"empty text", "", '"', std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const SeparatorSearch found = index_next_unescaped_separator(c.text, c.separator);
    EXPECT_EQ(found.position, c.position);
    EXPECT_EQ(found.passed_escaped, c.passed_escaped);
  }
}

TEST(ParseScriptletArgs, HugeInputIsReadInFull) {
  std::string text;
  // Each round adds one argument holding an escaped comma. The text ends in a comma and a space,
  // which add no argument, so the count is exactly 20000.
  for (int i = 0; i < 20000; ++i) text += "a\\,b, ";
  const auto args = parse_scriptlet_args(text);
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(args->size(), 20000u);
  EXPECT_EQ(args->back(), "a,b");
}

}  // namespace
}  // namespace tirn::resource_storage
