#include "engine/regex_manager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <re2/filtered_re2.h>

#include "engine/utils/seahash.h"
#include "engine/utils/text_search.h"

namespace tirn {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
};

re2::StringPiece piece(std::string_view text) { return {text.data(), text.size()}; }

// Everything is compiled over bytes, and nothing is logged: a refused
// pattern is an ordinary outcome, reported as an invalid rule.
RE2::Options byte_options(bool case_sensitive) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingLatin1);
  options.set_case_sensitive(case_sensitive);
  options.set_log_errors(false);
  return options;
}

// A fixed expression and the text that replaces each of its matches; "$1"
// in the replacement stands for the first group.
struct Rewrite {
  std::unique_ptr<const RE2> re;
  std::string_view replacement;
};

Rewrite make_rewrite(const char* pattern, std::string_view replacement) {
  auto re = std::make_unique<const RE2>(pattern, byte_options(true));
  if (!re->ok()) {
    // The patterns are constants; failing here would make every rewritten
    // rule wrong, so it is a fault of the program.
    std::fputs("fixed rewriting expression failed to compile\n", stderr);
    std::abort();
  }
  return {std::move(re), replacement};
}

// The four plain-pattern rewrites, in the order they are applied; built once
// per process (a function-local static is initialised exactly once, also
// under concurrent first use) and only read afterwards.
const std::array<Rewrite, 4>& pattern_rewrites() {
  static const std::array<Rewrite, 4> rewrites = {
      make_rewrite(R"(([\|\.\$\+\?\{\}\(\)\[\]]))", R"(\$1)"),  // SPECIAL_RE
      make_rewrite(R"(\*)", ".*"),                               // WILDCARD_RE
      make_rewrite(R"(\^(.))", R"((?:[^\w\d\._%-])$1)"),         // ANCHOR_RE
      make_rewrite(R"(\^$)", R"((?:[^\w\d\._%-]|$))"),           // ANCHOR_RE_EOL
  };
  return rewrites;
}

// Every non-overlapping match of `rewrite.re` in `text`, left to right,
// replaced by its replacement with "$<digit>" expanded; any other '$' and
// every backslash are copied as they stand.
std::string replace_all(const Rewrite& rewrite, std::string_view text) {
  const RE2& re = *rewrite.re;
  const int groups = 1 + re.NumberOfCapturingGroups();
  std::array<re2::StringPiece, 2> found;
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t pos = 0;
  while (pos <= text.size() &&
         re.Match(piece(text), pos, text.size(), RE2::UNANCHORED, found.data(), groups)) {
    const auto begin = static_cast<std::size_t>(found[0].data() - text.data());
    const std::size_t end = begin + found[0].size();
    out.append(text.substr(pos, begin - pos));
    const std::string_view replacement = rewrite.replacement;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      if (replacement[i] == '$' && i + 1 < replacement.size() && replacement[i + 1] >= '0' &&
          replacement[i + 1] <= '9') {
        const int group = replacement[i + 1] - '0';
        if (group < groups) out.append(found[group].data(), found[group].size());
        ++i;
      } else {
        out += replacement[i];
      }
    }
    if (begin == end) {
      // An empty match: step over one byte so the scan moves on.
      if (begin < text.size()) out += text[begin];
      pos = begin + 1;
    } else {
      pos = end;
    }
  }
  if (pos < text.size()) out.append(text.substr(pos));
  return out;
}

void replace_every(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

const MonotonicClock& MonotonicClock::steady() {
  static const SteadyClock clock;
  return clock;
}

// --- CompiledRegex ---------------------------------------------------------

CompiledRegex CompiledRegex::match_all() { return CompiledRegex(Kind::kMatchAll); }

CompiledRegex CompiledRegex::invalid(std::string error) {
  CompiledRegex compiled(Kind::kInvalid);
  compiled.error_ = std::move(error);
  return compiled;
}

CompiledRegex CompiledRegex::single(std::unique_ptr<const RE2> regex,
                                    std::vector<std::string> required) {
  CompiledRegex compiled(Kind::kSingle);
  compiled.single_ = std::move(regex);
  compiled.required_ = std::move(required);
  return compiled;
}

CompiledRegex CompiledRegex::set(std::unique_ptr<const RE2::Set> set,
                                 std::vector<std::string> required) {
  CompiledRegex compiled(Kind::kSet);
  compiled.set_ = std::move(set);
  compiled.required_ = std::move(required);
  return compiled;
}

bool CompiledRegex::is_match(std::string_view text, std::optional<std::string_view> lowered,
                             const BigramFilter* pairs) const {
  if (!required_.empty() && lowered && lowered->size() == text.size()) {
    // A few substring searches are much cheaper than one run of the
    // automaton, and most texts hold none of the literals.
    const bool possible = std::any_of(required_.begin(), required_.end(), [&](const std::string& literal) {
      if (pairs != nullptr && !pairs->may_contain(literal)) return false;
      return find_text(*lowered, literal) != std::string_view::npos;
    });
    if (!possible) return false;
  }
  switch (kind_) {
    case Kind::kMatchAll:
      return true;
    case Kind::kInvalid:
      return false;
    case Kind::kSingle:
      return single_->Match(piece(text), 0, text.size(), RE2::UNANCHORED, nullptr, 0);
    case Kind::kSet:
      return set_->Match(piece(text), nullptr);
  }
  return false;
}

// --- RegexManager ----------------------------------------------------------

std::size_t RegexManager::KeyHash::operator()(std::uint64_t key) const {
  // The keys are buffer positions: one multiply spreads them enough.
  key ^= key >> 29;
  key *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<std::size_t>(key ^ (key >> 32));
}

RegexManager::RegexManager(const MonotonicClock& clock, RegexDiscardPolicy policy)
    : clock_(&clock), now_(clock.now()), last_cleanup_(now_), discard_policy_(policy) {}

bool RegexManager::matches(RegexRuleFlags flags, std::span<const std::string_view> patterns,
                           std::uint64_t key, std::string_view text,
                           std::optional<std::string_view> lowered, const BigramFilter* pairs) {
  return matches_gathering(flags, key, text, lowered, pairs,
                           [&](const auto& compile) { compile(patterns); });
}

RegexManager::RegexEntry& RegexManager::used_entry(std::uint64_t key) {
  RegexEntry& entry = map_[key];
  entry.last_used = now_;
  return entry;
}

void RegexManager::compile_into(RegexEntry& entry, std::span<const std::string_view> patterns,
                                RegexRuleFlags flags) {
  entry.regex.emplace(regex_manager::compile_regex(patterns, flags));
  ++compilations_;
}

void RegexManager::update_time() {
  now_ = clock_->now();
  if (discard_policy_.cleanup_interval.count() == 0) return;
  if (now_ - last_cleanup_ < discard_policy_.cleanup_interval) return;
  last_cleanup_ = now_;
  for (auto& [key, entry] : map_) {
    if (now_ - entry.last_used >= discard_policy_.discard_unused_time) entry.regex.reset();
  }
}

// --- compilation -----------------------------------------------------------

namespace regex_manager {

std::string pattern_to_regex(std::string_view pattern, RegexRuleFlags flags) {
  std::string text(pattern);
  for (const Rewrite& rewrite : pattern_rewrites()) text = replace_all(rewrite, text);
  if (flags.left_anchor) text.insert(text.begin(), '^');
  if (flags.right_anchor) text += '$';
  return text;
}

std::string complete_regex_body(std::string_view pattern) {
  if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
    pattern = pattern.substr(1, pattern.size() - 2);
  }
  std::string body(pattern);
  replace_every(body, "\\/", "/");
  replace_every(body, "\\:", ":");
  return body;
}

CompiledRegex compile_regex(std::span<const std::string_view> patterns, RegexRuleFlags flags) {
  if (patterns.empty()) return CompiledRegex::match_all();
  if (std::any_of(patterns.begin(), patterns.end(),
                  [](std::string_view p) { return p.empty(); })) {
    return CompiledRegex::match_all();
  }
  const RE2::Options options = byte_options(flags.match_case);
  const auto expression = [&flags](std::string_view pattern) {
    return flags.is_complete_regex
               ? complete_regex_body(pattern)
               : pattern_to_regex(pattern, flags);
  };

  if (patterns.size() == 1) {
    std::string text = expression(patterns[0]);
    auto re = std::make_unique<const RE2>(text, options);
    if (!re->ok()) return CompiledRegex::invalid(re->error());
    return CompiledRegex::single(std::move(re), required_literals(std::span<const std::string>(&text, 1), options));
  }
  // A member the engine refuses is left out: as a rule of its own it would
  // match nothing, and it must not take the fused rules with it.
  auto set = std::make_unique<RE2::Set>(options, RE2::UNANCHORED);
  std::string first_error;
  std::vector<std::string> members;
  for (std::string_view pattern : patterns) {
    std::string error;
    std::string text = expression(pattern);
    if (set->Add(text, &error) < 0) {
      if (first_error.empty()) first_error = error.empty() ? "invalid expression" : error;
      continue;
    }
    members.push_back(std::move(text));
  }
  if (members.empty()) return CompiledRegex::invalid(first_error);
  if (!set->Compile()) return CompiledRegex::invalid("the expression set is too large");
  return CompiledRegex::set(std::move(set), required_literals(members, options));
}

std::vector<std::string> complete_regex_literals(std::string_view pattern, bool match_case) {
  if (pattern.empty()) return {};
  const std::string body = complete_regex_body(pattern);
  return required_literals(std::span<const std::string>(&body, 1), byte_options(match_case));
}

std::vector<std::string> required_literals(std::span<const std::string> expressions,
                                           const RE2::Options& options) {
  // Shorter literals would rule out too few texts to pay for their search.
  constexpr int kShortestLiteral = 3;
  re2::FilteredRE2 filter(kShortestLiteral);
  for (const std::string& expression : expressions) {
    int id = 0;
    // A member the engine refuses is one the caller left out as well.
    if (filter.Add(expression, options, &id) != RE2::NoError) return {};
  }
  if (filter.NumRegexps() == 0) return {};
  std::vector<std::string> literals;
  filter.Compile(&literals);
  // An expression that passes with no literal found needs none: nothing
  // then rules the text out.
  std::vector<int> potential;
  filter.AllPotentials({}, &potential);
  if (!potential.empty() || literals.empty()) return {};

  // The prefilter of one expression is an and/or of its literals, often
  // "http" and "://" beside a rare one, and any literal of it passes nearly
  // every address. A literal that the expression cannot pass without is
  // found by leaving it out: then the expression is no longer a candidate.
  // Each expression contributes its longest such literal.
  const std::size_t count = static_cast<std::size_t>(filter.NumRegexps());
  std::vector<std::size_t> chosen(count, literals.size());
  std::vector<int> without;
  for (std::size_t left_out = 0; left_out < literals.size(); ++left_out) {
    without.clear();
    for (std::size_t i = 0; i < literals.size(); ++i) {
      if (i != left_out) without.push_back(static_cast<int>(i));
    }
    filter.AllPotentials(without, &potential);
    for (std::size_t member = 0; member < count; ++member) {
      if (std::find(potential.begin(), potential.end(), static_cast<int>(member)) != potential.end()) {
        continue;
      }
      std::size_t& best = chosen[member];
      if (best == literals.size() || literals[left_out].size() > literals[best].size()) best = left_out;
    }
  }
  std::vector<std::string> required;
  for (const std::size_t index : chosen) {
    // An expression with no single literal it needs keeps the whole set
    // unfiltered.
    if (index == literals.size()) return {};
    const std::string& literal = literals[index];
    if (literal.empty()) return {};
    for (const char c : literal) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80 || (byte >= 'A' && byte <= 'Z')) return {};
    }
    if (std::find(required.begin(), required.end(), literal) == required.end()) required.push_back(literal);
  }
  return required;
}

}  // namespace regex_manager
}  // namespace tirn
