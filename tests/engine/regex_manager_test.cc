/*
 * Checks how filter patterns become regular expressions and how RegexManager compiles, caches and
 * discards them. The first tests call the free functions for rewriting, compiling and finding
 * needed literals; the later ones go through matches(), whose integer argument is the cache key of
 * a rule. Time-dependent tests pass a FakeClock to the manager, advance it and then call
 * update_time(), since that call is what makes the manager see the new time and drop old
 * expressions. RegexManagerProbe reads the resulting counts from inside the cache.
 */
#include "engine/regex_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/regex_manager_support.h"

namespace tirn {
namespace {

using namespace std::chrono_literals;
using Patterns = std::vector<std::string_view>;
using regex_manager::compile_regex;
using regex_manager::complete_regex_body;
using regex_manager::pattern_to_regex;
using testing::RegexManagerProbe;

// Time stands still until advance() is called, so the discard limits can be hit to the second. The
// manager is given this clock at construction, so the clock must be declared before the manager
// and outlive it.
class FakeClock final : public MonotonicClock {
 public:
  Instant now() const override { return now_; }
  void advance(std::chrono::nanoseconds by) { now_ += by; }

 private:
  // The start value has no meaning of its own: the tests reason in time elapsed since the manager
  // was made.
  Instant now_ = Instant() + 1000h;
};

// Flags for patterns written between slashes, which are taken as regular expressions instead of
// being rewritten from filter syntax.
RegexRuleFlags complete(bool match_case = false) {
  RegexRuleFlags flags;
  flags.is_complete_regex = true;
  flags.match_case = match_case;
  return flags;
}

// Flags for filter syntax, where * and ^ are special. The anchors are separate flags, not
// characters of the pattern.
RegexRuleFlags plain(bool left = false, bool right = false) {
  RegexRuleFlags flags;
  flags.is_regex = true;
  flags.left_anchor = left;
  flags.right_anchor = right;
  return flags;
}

TEST(PatternToRegex, Table) {
  struct Case {
    const char* label;
    const char* pattern;
    bool left;
    bool right;
    const char* expected;
  };
  // A caret in the middle must consume one separator byte, while a final one also accepts the end
  // of the text, hence the extra |$ in its group. An inner caret also needs a following byte to be
  // rewritten, and that byte is used up: in a^^b the first caret takes the second with it, which
  // therefore stays bare. In a^^ the last caret is handled as final, so both are rewritten.
  const Case cases[] = {
      {"wildcard and final separator", "ads*.js^", false, false,
       R"(ads.*\.js(?:[^\w\d\._%-]|$))"},
      {"left anchor", "ads*.js^", true, false, R"(^ads.*\.js(?:[^\w\d\._%-]|$))"},
      {"right anchor", "a*b", false, true, "a.*b$"},
      {"inner separator", "/ad^banner", false, false, R"(/ad(?:[^\w\d\._%-])banner)"},
      {"bar escaped", "a|b", false, false, R"(a\|b)"},
      {"specials escaped", "$+?{}()[].", false, false, R"(\$\+\?\{\}\(\)\[\]\.)"},
      {"backslash kept, so \\d stays a class", R"(a\d*)", false, false, R"(a\d.*)"},
      {"second of two carets stays bare", "a^^b", false, false, R"(a(?:[^\w\d\._%-])^b)"},
      {"two final carets", "a^^", false, false, R"(a(?:[^\w\d\._%-])(?:[^\w\d\._%-]|$))"},
      {"dollar then digit escaped, not a group", "a$1", false, false, R"(a\$1)"},
      {"caret before a byte of a multi-byte character", "^\xC3\xA9", false, false,
       "(?:[^\\w\\d\\._%-])\xC3\xA9"},
      {"caret before invalid utf-8", "^\xFF", false, false, "(?:[^\\w\\d\\._%-])\xFF"},
      {"caret before a line feed is final only at the end", "^\n^", false, false,
       "^\n(?:[^\\w\\d\\._%-]|$)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(pattern_to_regex(c.pattern, {.left_anchor = c.left, .right_anchor = c.right}), c.expected);
  }
}

TEST(CompleteRegexBody, StripsSlashesAndUnescapes) {
  EXPECT_EQ(complete_regex_body(R"(/ads\/x\:y/)"), "ads/x:y");
  EXPECT_EQ(complete_regex_body("//"), "");
  // Only the backslash directly before the slash is removed, so of the two backslashes one stays:
  // a\\/b becomes a\/b.
  EXPECT_EQ(complete_regex_body(R"(/a\\/b/)"), R"(a\/b)");
}

TEST(CompileRegex, Kinds) {
  using Kind = CompiledRegex::Kind;
  struct Case {
    const char* label;
    Patterns patterns;
    RegexRuleFlags flags;
    Kind expected;
  };
  // An empty pattern decides the kind before anything is compiled, so it gives kMatchAll even
  // beside the broken "/(". The pattern "//" is different: it is not empty itself, only its body
  // is, and it compiles to an expression. A set survives the loss of bad members as long as one
  // good member is left.
  const Case cases[] = {
      {"no pattern", {}, plain(), Kind::kMatchAll},
      {"an empty pattern among others", {"a*b", "", "/("}, complete(), Kind::kMatchAll},
      {"one pattern", {"a*b"}, plain(), Kind::kSingle},
      {"two slashes: the empty expression", {"//"}, complete(), Kind::kSingle},
      {"fused patterns", {"a*b", "c^"}, plain(), Kind::kSet},
      {"unbalanced parenthesis", {"/ad(/"}, complete(), Kind::kInvalid},
      {"repeat count beyond the engine's limit", {"/a{1001}/"}, complete(), Kind::kInvalid},
      {"backreference", {R"(/(a)\1/)"}, complete(), Kind::kInvalid},
      {"a bad member is left out of the set", {"/a/", "/b[/"}, complete(), Kind::kSet},
      {"a set of bad members", {"/a(/", "/b[/"}, complete(), Kind::kInvalid},
      {"look-ahead", {"/a(?=b)/"}, complete(), Kind::kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CompiledRegex compiled = compile_regex(c.patterns, c.flags);
    EXPECT_EQ(compiled.kind(), c.expected);
    // The error text is filled exactly for kInvalid. A set that merely dropped a bad member
    // reports no error.
    EXPECT_EQ(compiled.error().empty(), c.expected != Kind::kInvalid);
  }
}

TEST(RegexManager, Matching) {
  struct Case {
    const char* label;
    Patterns patterns;
    RegexRuleFlags flags;
    std::string text;
    bool expected;
  };
  // Text is matched byte by byte: a two-byte character needs two dots, and \w does not accept it.
  // Case is ignored unless match_case is set, yet \D must not be lowered to \d on the way, which
  // the two \D rows check. An invalid rule matches nothing, whereas a rule without a
  // regular-expression flag matches everything, even with the pattern "((".
  const Case cases[] = {
      {"wildcard and separator", {"ads*.js^"}, plain(), "http://x.com/ads/a.js?x=1", true},
      {"separator at the end", {"ads*.js^"}, plain(), "http://x.com/ads/a.js", true},
      {"separator refuses a word character", {"/ad^banner"}, plain(), "http://x/adxbanner", false},
      {"separator accepts a slash", {"/ad^banner"}, plain(), "http://x/ad/banner", true},
      {"left anchor", {"http://a*"}, plain(true), "xhttp://a", false},
      {"right anchor", {"*.gif"}, plain(false, true), "http://a/b.gif?x", false},
      {"fused set, second member", {"/foo/", "/bar/"}, complete(), "https://x/bar", true},
      {"fused set, none", {"/foo/", "/bar/"}, complete(), "https://x/baz", false},
      {"fused set without its bad member", {"/foo(/", "/bar/"}, complete(), "https://x/bar", true},
      {"complete expression, unanchored search", {R"(/ad\d+\//)"}, complete(), "x/ad12/y", true},
      {"escaped slash and colon", {R"(/https\:\/\/ad/)"}, complete(), "https://ad.com", true},
      {"no match-case ignores case", {R"(/AD\d/)"}, complete(), "http://x/ad1", true},
      {"\\D kept as the non-digit class", {R"(/a\D/)"}, complete(), "http://x/a1", false},
      {"\\D matches a non-digit", {R"(/A\D/)"}, complete(), "http://x/ab", true},
      {"match-case keeps case", {"/AD/"}, complete(true), "http://x/ad", false},
      {"match-case matches as written", {"/AD/"}, complete(true), "http://x/AD", true},
      {"dot is one byte", {"/^x.y$/"}, complete(), "x\xC3\xA9y", false},
      {"two dots for a two-byte character", {"/^x..y$/"}, complete(), "x\xC3\xA9y", true},
      {"\\w is ASCII only", {R"(/^\w+$/)"}, complete(), "\xC3\xA9", false},
      {"invalid utf-8 text", {"/\xFF/"}, complete(), "a\xFF\xFE", true},
      {"invalid rule matches nothing", {"/(/"}, complete(), "(", false},
      {"empty expression matches all", {"//"}, complete(), "anything", true},
      {"empty pattern matches all", {"a", ""}, plain(), "zzz", true},
      {"not a regular-expression rule", {"(("}, RegexRuleFlags{}, "zzz", true},
      {"needed literal present in capitals", {"/ADVERT/"}, complete(true), "http://x/ADVERT", true},
      {"needed literal absent", {"/advert\\d/"}, complete(), "http://x/adver1", false},
      {"fused set, each member's literal", {"/^https?:\\/\\/a\\.com\\/x/", "/yz+w/"}, complete(),
       "https://b.com/yzzw", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new manager for each case, because every case uses key 7 and a cached expression would
    // answer for the next case.
    RegexManager manager;
    EXPECT_EQ(manager.matches(c.flags, c.patterns, 7, c.text), c.expected);
    // With the lowered text beside it the needed literals may rule the text
    // out early; the answer stays the same.
    std::string lowered = c.text;
    // Only ASCII letters are lowered; other bytes stay as they are, so the two texts keep the same
    // length and offsets.
    for (char& ch : lowered) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    // The second run also starts with an empty cache, so the literals are worked out afresh and
    // not taken over from the first call.
    RegexManager prefiltered;
    EXPECT_EQ(prefiltered.matches(c.flags, c.patterns, 7, c.text, lowered), c.expected);
  }
}

TEST(RequiredLiterals, OneNeededLiteralPerExpression) {
  struct Case {
    const char* label;
    std::vector<std::string> expressions;
    bool case_sensitive;
    std::vector<std::string> expected;
  };
  // A literal is useful only if its absence proves that nothing can match. For a set, that takes a
  // literal from each member: "abcd" beside ".*" gives none, as ".*" matches without it. The set
  // foo, bar, foo.*z gives just foo and bar, since the third member is covered by foo already.
  const Case cases[] = {
      {"the rare literal beside the scheme", {R"((https?://)104\.154\..{100,})"}, false, {"104.154."}},
      {"the longest of several needed", {R"(^https?://s3\.*\.amazonaws\.com/[a-f0-9]{45,}/)"}, false,
       {"amazonaws.com/"}},
      {"one per member of a set", {"foo", "bar", "foo.*z"}, false, {"foo", "bar"}},
      {"letters lowered for a case-sensitive expression", {"AdVert"}, true, {"advert"}},
      {"alternatives: no single literal is needed", {"(abcd|efgh)"}, false, {}},
      {"a member needing nothing unguards the set", {"abcd", ".*"}, false, {}},
      {"literals shorter than three bytes prove nothing", {"ab"}, false, {}},
      {"a literal beyond ASCII is not used", {"caf\xE9s"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RE2::Options options;
    // With Latin-1 each byte is one character, so the lone byte \xE9 in a row above parses and can
    // be judged as non-ASCII.
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_case_sensitive(c.case_sensitive);
    options.set_log_errors(false);
    std::vector<std::string> literals = regex_manager::required_literals(c.expressions, options);
    // The order of the literals is not part of the result, so both sides are sorted before they
    // are compared.
    std::sort(literals.begin(), literals.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(literals, expected);
  }
}

TEST(RegexManager, HugeTextAndPatternAreSafe) {
  RegexManager manager;
  const std::string text(1 << 20, 'a');
  // Unclosed groups, 200,000 deep: the expression must be refused as an ordinary invalid rule,
  // without exhausting the stack.
  const std::string huge_pattern = "/" + std::string(200000, '(') + "/";
  EXPECT_FALSE(manager.matches(complete(), Patterns{huge_pattern}, 1, text));
  // The final caret accepts the end of the text, so a text of nothing but "a" matches. The next
  // pattern needs a "b" and must fail over the whole megabyte in reasonable time.
  EXPECT_TRUE(manager.matches(plain(), Patterns{"a*a^"}, 2, text));
  EXPECT_FALSE(manager.matches(plain(), Patterns{"a*b"}, 3, text));
  const std::string deep = "/" + std::string(100000, '(') + "a" + std::string(100000, ')') + "/";
  // The parentheses are balanced here, so the expression is well formed but very deep. The text
  // "b" gives false whether it is refused or compiled, so what counts is that the call returns.
  EXPECT_FALSE(manager.matches(complete(), Patterns{deep}, 4, "b"));
}

TEST(RegexManager, CompilesOncePerKeyAndCachesInvalidRules) {
  FakeClock clock;
  RegexManager manager(clock);
  const Patterns good{"ad*s"};
  const Patterns bad{"/(/"};
  EXPECT_TRUE(manager.matches(plain(), good, 1, "xadzs"));
  EXPECT_FALSE(manager.matches(plain(), good, 1, "xyz"));
  EXPECT_FALSE(manager.matches(complete(), bad, 2, "("));
  EXPECT_FALSE(manager.matches(complete(), bad, 2, "("));
  // The same broken pattern under key 3, but without regular-expression flags: it matches and is
  // never compiled, so it adds nothing to the counts below.
  EXPECT_TRUE(manager.matches(RegexRuleFlags{}, bad, 3, "("));
  // One compilation for key 1 and one for key 2. The failed one is cached as well, or the second
  // call with key 2 would raise the count to 3.
  EXPECT_EQ(RegexManagerProbe::compilations(manager), 2u);
  EXPECT_EQ(RegexManagerProbe::entry_count(manager), 2u);
}

TEST(RegexManager, DiscardsUnusedExpressionsUnderTheFakeClock) {
  FakeClock clock;
  RegexManager manager(clock);  // cleanup every 30 s, discard after 180 s
  const Patterns a{"a*a"};
  const Patterns b{"b*b"};
  EXPECT_TRUE(manager.matches(plain(), a, 1, "aa"));
  EXPECT_TRUE(manager.matches(plain(), b, 2, "bb"));

  clock.advance(100s);
  manager.update_time();  // a pass, nothing old enough
  EXPECT_TRUE(manager.matches(plain(), b, 2, "bb"));  // b used at 100 s
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 2u);

  clock.advance(80s);
  manager.update_time();  // 180 s: a has reached the limit and goes
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 1u);

  clock.advance(110s);
  manager.update_time();  // 290 s: b unused for 190 s goes
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 0u);
  // Discarding drops the compiled form but keeps the entry, so the key is still known and its
  // expression can be built again on the next use.
  EXPECT_EQ(RegexManagerProbe::entry_count(manager), 2u);

  EXPECT_TRUE(manager.matches(plain(), a, 1, "aa"));  // compiled again
  // Two first compilations plus the one just made for a.
  EXPECT_EQ(RegexManagerProbe::compilations(manager), 3u);
}

TEST(RegexManager, PassesRunAtMostOncePerInterval) {
  FakeClock clock;
  RegexManager manager(clock);
  EXPECT_TRUE(manager.matches(plain(), Patterns{"a*a"}, 1, "aa"));  // used at 0 s
  clock.advance(179s);
  // This pass discards nothing, yet it still restarts the 30 s interval, which now ends at 209 s.
  manager.update_time();  // a pass at 179 s; not old enough yet
  clock.advance(29s);
  manager.update_time();  // 208 s: old enough, but no pass within 30 s of the last
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 1u);
  clock.advance(1s);
  // The refused call at 208 s must not have restarted the interval, or this one would come 1 s
  // after it and be refused too.
  manager.update_time();  // 209 s: the next pass drops it
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 0u);
}

TEST(RegexManager, UseTimeIsTheLastUpdateNotAFreshReading) {
  FakeClock clock;
  RegexManager manager(clock);
  const MonotonicClock::Instant start = RegexManagerProbe::now(manager);
  clock.advance(170s);  // no update_time: the manager still thinks it is `start`
  // The use is recorded as time 0, though the clock stands at 170 s. With a fresh reading the
  // expression would be only 10 s old at the end and would survive.
  EXPECT_TRUE(manager.matches(plain(), Patterns{"a*a"}, 1, "aa"));
  EXPECT_EQ(RegexManagerProbe::now(manager), start);
  clock.advance(10s);
  manager.update_time();  // 180 s after `start`, the recorded use time
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 0u);
}

TEST(RegexManager, ZeroCleanupIntervalKeepsEverything) {
  FakeClock clock;
  // An interval of zero switches the passes off instead of running one on each update, so even an
  // age far beyond 180 s discards nothing.
  RegexManager manager(clock, RegexDiscardPolicy{0s, 180s});
  EXPECT_TRUE(manager.matches(plain(), Patterns{"a*a"}, 1, "aa"));
  clock.advance(1000000s);
  manager.update_time();
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 1u);
}

// The death-test child re-executes this binary with only this test, so the
// process-wide rewriting expressions are really built by the racing threads;
// under ThreadSanitizer a data race fails the child.
TEST(RegexManagerDeathTest, ConcurrentFirstUseIsSafe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threads only count wrong answers, and the child's exit status carries the verdict back to
  // the parent, which expects 0.
  EXPECT_EXIT(
      {
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
          // Each thread has its own manager, so the managers are not shared and what the threads
          // meet in is the process-wide state.
          threads.emplace_back([&wrong] {
            RegexManager manager;
            if (!manager.matches(plain(), Patterns{"ad*^x"}, 1, "ad/x")) ++wrong;
            if (pattern_to_regex("a|b", {}) != R"(a\|b)") ++wrong;
            (void)MonotonicClock::steady().now();
          });
        }
        for (std::thread& thread : threads) thread.join();
        std::exit(wrong == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tirn
