// Compiled regular expressions of the network rules that need one, made on
// first use, kept per rule and dropped again after a spell without use.
//
// A rule needs an expression when its pattern holds '*' or '^' (a plain
// pattern rewritten into an expression) or when it is a complete expression
// written between slashes. The expressions match bytes: the pattern is read
// byte by byte as Latin-1, so '.', classes and \w, \d match single bytes and
// ASCII word characters only. A rule without match-case ignores letter case
// (its text is compiled case-insensitively, and kept as written, so "\D"
// stays the non-digit class). A pattern the engine refuses makes the rule
// match nothing; it is never an error of the caller.
//
// A compiled form may also carry literals of which every match holds one
// (found by the expression engine's own prefilter): a text that holds none
// of them is ruled out by a few substring searches, without running the
// expression. They are lower case and searched in the text lowered the same
// way, so they serve case-sensitive and case-insensitive expressions alike.
//
// RegexManager is single-threaded: every call may write to it (new entries,
// use times), so its owner hands it to one check at a time. The rewriting
// expressions behind compile_regex are built once per process, safely under
// concurrent first use, and then shared read-only by every thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <re2/re2.h>
#include <re2/set.h>

#include "engine/utils/bigram_filter.h"

namespace tirn {

// A source of monotonic time. The manager reads it once per update_time.
class MonotonicClock {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;

  // The process's steady clock; lives until the process ends.
  static const MonotonicClock& steady();
};

// When compiled expressions are dropped. A zero cleanup_interval keeps every
// expression for the life of the manager.
struct RegexDiscardPolicy {
  std::chrono::nanoseconds cleanup_interval = std::chrono::seconds(30);     // between passes
  std::chrono::nanoseconds discard_unused_time = std::chrono::seconds(180);  // unused this long
};

// What a rule's mask says about its pattern, as plain flags.
struct RegexRuleFlags {
  bool is_regex = false;           // a plain pattern with '*' or '^'
  bool is_complete_regex = false;  // "/.../": the pattern is an expression
  bool left_anchor = false;        // "|pattern": anchored at the start
  bool right_anchor = false;       // "pattern|": anchored at the end
  bool match_case = false;         // letter case counts
};

// One compiled form of a rule's patterns.
class CompiledRegex {
 public:
  enum class Kind : std::uint8_t {
    kSingle,    // one expression
    kSet,       // several, matching when any one does (fused rules)
    kMatchAll,  // matches every text (an empty pattern, or none at all)
    kInvalid,   // refused by the engine; matches nothing
  };

  static CompiledRegex match_all();
  static CompiledRegex invalid(std::string error);
  // REQUIRES: `regex` compiled successfully. `required`: lower-case texts
  // of which every match holds at least one, or empty when there are none.
  static CompiledRegex single(std::unique_ptr<const RE2> regex,
                              std::vector<std::string> required = {});
  // REQUIRES: `set` was compiled successfully; `required` as for single.
  static CompiledRegex set(std::unique_ptr<const RE2::Set> set,
                           std::vector<std::string> required = {});

  Kind kind() const { return kind_; }
  // The engine's message for kInvalid; empty otherwise.
  const std::string& error() const { return error_; }

  // Whether a match exists anywhere in `text` (an unanchored search).
  // `lowered`, when given, is `text` with A-Z lowered (same length); with it
  // a text holding none of the required literals is refused at once.
  // `pairs`, when given, holds the byte pairs of a text that `lowered` is
  // part of: a literal with a pair it lacks is not searched for.
  bool is_match(std::string_view text, std::optional<std::string_view> lowered = std::nullopt,
                const BigramFilter* pairs = nullptr) const;

  // Lower-case texts of which every match holds one; empty when unknown.
  const std::vector<std::string>& required_literals() const { return required_; }

 private:
  explicit CompiledRegex(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string error_;
  std::unique_ptr<const RE2> single_;
  std::unique_ptr<const RE2::Set> set_;
  std::vector<std::string> required_;
};

namespace testing {
struct RegexManagerProbe;
}  // namespace testing

class RegexManager {
 public:
  using Instant = MonotonicClock::Instant;

  // Reads `clock` now for both instants. `clock` must outlive the manager.
  explicit RegexManager(const MonotonicClock& clock = MonotonicClock::steady(),
                        RegexDiscardPolicy policy = {});

  RegexManager(RegexManager&&) noexcept = default;
  RegexManager& operator=(RegexManager&&) noexcept = default;
  RegexManager(const RegexManager&) = delete;
  RegexManager& operator=(const RegexManager&) = delete;

  // Whether the rule with key `key` and these flags matches `text`. A rule
  // that is neither is_regex nor is_complete_regex always does (its pattern
  // is tested elsewhere). `patterns` are the rule's pattern texts from the
  // tested position on; they are read only when the rule has no compiled
  // form yet (first use, or after a discard), so every call with one key must
  // pass the same patterns and flags. The entry's use time becomes the time
  // of the last update_time. `lowered`, when given, is `text` with A-Z
  // lowered (see CompiledRegex::is_match), and so is `pairs`; the answer is
  // the same without them.
  bool matches(RegexRuleFlags flags, std::span<const std::string_view> patterns,
               std::uint64_t key, std::string_view text,
               std::optional<std::string_view> lowered = std::nullopt,
               const BigramFilter* pairs = nullptr);

  // The same for a caller whose patterns cost something to gather:
  // `with_patterns(compile)` is called only when the rule has no compiled
  // form, and must call `compile` once with the patterns.
  template <typename WithPatterns>
  bool matches_gathering(RegexRuleFlags flags, std::uint64_t key, std::string_view text,
                         std::optional<std::string_view> lowered, const BigramFilter* pairs,
                         WithPatterns&& with_patterns) {
    if (!flags.is_regex && !flags.is_complete_regex) return true;
    RegexEntry& entry = used_entry(key);
    if (!entry.regex) {
      with_patterns([&](std::span<const std::string_view> patterns) { compile_into(entry, patterns, flags); });
    }
    return entry.regex->is_match(text, lowered, pairs);
  }

  // Reads the clock; when cleanup is on and a full interval has passed since
  // the last pass, drops every compiled form unused for discard_unused_time
  // or longer (the entries stay, and compile again on their next use).
  void update_time();

 private:
  // Tests read the cache's state (tests/engine/regex_manager_support.h).
  friend struct testing::RegexManagerProbe;

  struct RegexEntry {
    std::optional<CompiledRegex> regex;  // absent after a discard
    Instant last_used;
  };
  struct KeyHash {
    std::size_t operator()(std::uint64_t key) const;
  };

  // The entry of `key` (made when missing), its use time set to now.
  RegexEntry& used_entry(std::uint64_t key);
  void compile_into(RegexEntry& entry, std::span<const std::string_view> patterns, RegexRuleFlags flags);

  const MonotonicClock* clock_;  // borrowed
  std::unordered_map<std::uint64_t, RegexEntry, KeyHash> map_;
  Instant now_;
  Instant last_cleanup_;
  RegexDiscardPolicy discard_policy_;
  std::size_t compilations_ = 0;  // every compile, for the tests' probe
};

namespace regex_manager {

// A plain pattern rewritten into an expression: a backslash before each of
// | . $ + ? { } ( ) [ ]; '*' becomes ".*"; '^' followed by a character
// becomes a separator class before it, and a final '^' a separator class or
// the end. Then "^" in front with `flags.left_anchor`, "$" behind with
// `flags.right_anchor` (the other flags are not read). Backslashes are not escaped: "\d" stays a class.
std::string pattern_to_regex(std::string_view pattern, RegexRuleFlags flags);

// The expression inside a complete-expression pattern "/.../": without its
// enclosing slashes, "\/" read as "/" and then "\:" as ":".
std::string complete_regex_body(std::string_view pattern);

// The compiled form of `patterns`: kMatchAll when there is none or any one is
// empty; otherwise each pattern as an expression (complete or rewritten, as
// the flags say), kSingle for one, kSet for several. kInvalid when the one
// pattern does not compile; a set leaves out the members that do not (each
// would match nothing on its own) and is kInvalid only when none compiles.
// Compiled for bytes, case-insensitive unless match_case.
CompiledRegex compile_regex(std::span<const std::string_view> patterns, RegexRuleFlags flags);

// Lower-case literals of which every match of any of `expressions` (compiled
// with `options`) holds at least one: for each expression the longest
// literal that the expression engine's prefilter finds it cannot match
// without. Empty when some expression has no such literal (alternatives,
// or nothing of three bytes or more), or a literal is not ASCII (whose
// lowering might differ from the request's).
std::vector<std::string> required_literals(std::span<const std::string> expressions,
                                           const RE2::Options& options);

// The required literals of one complete-expression pattern as compile_regex
// compiles it alone (see required_literals), found without compiling it;
// empty when it has none or does not parse.
std::vector<std::string> complete_regex_literals(std::string_view pattern, bool match_case);

}  // namespace regex_manager
}  // namespace tirn
