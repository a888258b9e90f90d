/*
 * Checks trimming and lowercasing of UTF-8 text against fixed results, including bytes that are
 * not valid UTF-8, which both must pass through unchanged.
 */
#include "engine/utils/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tirn {
namespace {

TEST(UnicodeText, Trim) {
  struct Case {
    const char* label;
    std::string text;
    std::string expected;
  };
  // E3 80 begins the three bytes of U+3000, a white space, but cut short it is none, so it stays
  // and shields the space before it.
  const Case cases[] = {
      {"ASCII blanks", " \t\r\n a b \f", "a b"},
      {"vertical tab and next line", "\u000b\u0085x\u0085\u000b", "x"},
      {"no-break and ideographic spaces", "\u00a0\u3000x\u2028\u202f", "x"},
      {"zero-width space is not white space", "\u200bx", "\u200bx"},
      {"all white space", " \u2003 ", ""},
      {"ill-formed byte stops trimming", " \xff ", "\xff"},
      {"truncated sequence at the end stays", "x \xe3\x80", "x \xe3\x80"},
      {"lone continuation byte at the start stays", "\x80 x", "\x80 x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(trim_unicode_whitespace(c.text), c.expected);
  }
  EXPECT_EQ(trim_unicode_whitespace_start("  a  "), "a  ");
  EXPECT_EQ(trim_unicode_whitespace_end("  a  "), "  a");
}

TEST(UnicodeText, Lowercase) {
  EXPECT_EQ(unicode_lowercase("ABC.com"), "abc.com");
  EXPECT_EQ(unicode_lowercase("\u00c9COLE"), "\u00e9cole");
  EXPECT_EQ(unicode_lowercase("\u0130"), "i\u0307");  // grows: 2 bytes -> 3
  // The literal is split because B is a hex digit and would join the escape.
  EXPECT_EQ(unicode_lowercase("A\xff" "B"), "a\xff" "b");
}

}  // namespace
}  // namespace tirn
