/*
 * Checks how arguments are made ready for JavaScript text and put into scriptlets. Arguments are
 * escaped like the inside of a JSON string, then replace numbered placeholders such as {{1}} in a
 * template. A separate check reads the function name from content that begins with a function
 * declaration. The last test has several threads use the patching and name extraction for the
 * first time at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/resources/scriptlet_template.h"

namespace tirn::resource_storage {
namespace {

using Args = std::vector<std::string>;

TEST(StringifyArg, EscapesLikeAJsonString) {
  struct Case {
    const char* label;
    std::string input;
    std::string expected;
  };
  // The control-character input passes an explicit length of 3, because it begins with a zero byte
  // and would otherwise be read as an empty string.
  const Case cases[] = {
      {"plain", "abc", "abc"},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"named controls", std::string("\b\t\n\f\r"), "\\b\\t\\n\\f\\r"},
      {"other controls as \\u00xx", std::string("\x00\x01\x1f", 3), "\\u0000\\u0001\\u001f"},
      {"single quote, slash and dollar copied", "'/$1", "'/$1"},
      {"non-ascii and invalid utf-8 copied", "\xC3\xA9\xFF", "\xC3\xA9\xFF"},
      {"delete byte copied", "\x7f", "\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(stringify_arg(c.input), c.expected);
    EXPECT_EQ(stringify_arg_quoted(c.input), "\"" + c.expected + "\"");
  }
}

TEST(TemplateArgumentRegex, MatchesOnlyItsOwnPlaceholder) {
  EXPECT_EQ(template_argument_regex(3), "\\{\\{3\\}\\}");
  EXPECT_TRUE(RE2::PartialMatch("x{{3}}y", template_argument_re(3)));
  // Braces are matched literally and the number must fill them exactly, so neither {{33}} nor {{
  // 3}} counts as placeholder 3.
  EXPECT_FALSE(RE2::PartialMatch("{{33}} {3} {{ 3}}", template_argument_re(3)));
  EXPECT_FALSE(RE2::PartialMatch("{{10}}", template_argument_re(1)));
}

TEST(PatchTemplateScriptlet, Table) {
  struct Case {
    const char* label;
    std::string template_text;
    Args arguments;
    std::string expected;
  };
  // Argument n fills the first {{n}} of the original template. With arguments "{{2}}" and "b",
  // "{{1}} {{2}}" becomes "{{2}} b"; replacing in sequence over the growing text would give "b
  // {{2}}" instead. Inserted text is also literal, so a backslash and digit must not act as a
  // regex group reference.
  const Case cases[] = {
      {"first and second", "f('{{1}}', '{{2}}')", {"a", "b"}, "f('a', 'b')"},
      {"only the first occurrence", "{{1}}-{{1}}", {"a"}, "a-{{1}}"},
      {"placeholder without argument stays", "{{1}}{{2}}", {"a"}, "a{{2}}"},
      {"no arguments", "{{1}}", {}, "{{1}}"},
      {"quote gets a backslash", "\"{{1}}\"", {"a\"b"}, "\"a\\\"b\""},
      {"dollar and digit inserted unchanged", "{{1}}", {"$1$&"}, "$1$&"},
      {"backslash and digit inserted escaped, not as a group", "{{1}}", {"\\1"}, "\\\\1"},
      {"placeholders in any order", "{{2}}{{1}}", {"a", "b"}, "ba"},
      {"argument text is never filled in again", "{{1}} {{2}}", {"{{2}}", "b"}, "{{2}} b"},
      {"control characters escaped", "{{1}}", {"a\nb"}, "a\\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(patch_template_scriptlet(c.template_text, c.arguments), c.expected);
  }
}

TEST(PatchTemplateScriptlet, NineArgumentsAtMost) {
  std::string text;
  Args arguments;
  // Builds placeholders 1 to 10 with matching arguments a1 to a10. The tenth stays as {{10}}
  // although an argument exists for it, and an eleventh argument is ignored without harm to the
  // first.
  for (int i = 1; i <= 10; ++i) {
    text += "{{" + std::to_string(i) + "}};";
    arguments.push_back("a" + std::to_string(i));
  }
  EXPECT_EQ(patch_template_scriptlet(text, arguments), "a1;a2;a3;a4;a5;a6;a7;a8;a9;{{10}};");
  arguments.push_back("a11");
  EXPECT_EQ(patch_template_scriptlet("{{1}}", arguments), "a1");
}

TEST(ExtractFunctionName, Table) {
  struct Case {
    const char* label;
    std::string content;
    std::optional<std::string> expected;
  };
  // The keyword must stand at the very start, followed by white space, a name and an opening
  // parenthesis. An anonymous function or template text gives no name.
  const Case cases[] = {
      {"plain", "function f(a) { return a; }", "f"},
      {"spaces around name", "function   noop  () {}", "noop"},
      {"newline after keyword", "function\nrun(x){}", "run"},
      {"unicode white space", "function\xC2\xA0" "g\xE3\x80\x80(", "g"},
      {"dollar and digits in name", "function $a1_(", "$a1_"},
      {"anonymous", "function (a) {}", std::nullopt},
      {"no white space after keyword", "functionf() {}", std::nullopt},
      {"leading white space", " function f() {}", std::nullopt},
      {"not at the start", "var f = function g() {}", std::nullopt},
      {"template text", "(function() { '{{1}}'; })();", std::nullopt},
      {"no parenthesis", "function f {", std::nullopt},
      {"brace in name", "function f{(", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<std::string_view> name = extract_function_name(c.content);
    // The view does not own its characters, so it is copied into a string to compare with the
    // table's type.
    EXPECT_EQ(name ? std::optional<std::string>(std::string(*name)) : std::nullopt, c.expected);
  }
}

// Runs in a fresh process (the death-test child re-executes this binary
// with only this test), so the expressions really are built by the racing
// threads; under ThreadSanitizer a data race fails the child.
TEST(ScriptletTemplateDeathTest, ConcurrentFirstUseIsSafe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The check passes only if the child exits with code 0. The threads are joined before the
  // counter is read, so each mismatch they found is counted.
  EXPECT_EXIT(
      {
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
          threads.emplace_back([&wrong] {
            // Nine arguments are needed to reach {{9}}. Filling both placeholders makes each
            // thread use two different placeholder expressions, and the call below adds the
            // function-name one.
            if (patch_template_scriptlet("{{9}}{{1}}", Args(9, "x")) != "xx") ++wrong;
            if (extract_function_name("function f(") != std::optional<std::string_view>("f")) {
              ++wrong;
            }
          });
        }
        for (std::thread& thread : threads) thread.join();
        std::exit(wrong == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tirn::resource_storage
