// Cost of the regular-expression side of matching: compiling a rule's
// expression on first use, and testing an already compiled one, single and
// fused, against a typical request address.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/regex_manager.h"

namespace {

constexpr std::string_view kUrl =
    "https://cdn.example.com/assets/js/ads/banner-300x250.js?cb=1700000000&ref=https%3A%2F%2F"
    "news.example.org%2Farticle%2F12345";

tirn::RegexRuleFlags plain() {
  tirn::RegexRuleFlags flags;
  flags.is_regex = true;
  return flags;
}

std::vector<std::string> fused_patterns(int count) {
  std::vector<std::string> patterns;
  for (int i = 0; i < count; ++i) patterns.push_back("/ad" + std::to_string(i) + "*.js^");
  return patterns;
}

void BM_CompileSingle(benchmark::State& state) {
  const std::vector<std::string_view> patterns{"/banner-*x*.js^"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(tirn::regex_manager::compile_regex(patterns, plain()));
  }
}
BENCHMARK(BM_CompileSingle);

void BM_MatchCachedSingle(benchmark::State& state) {
  tirn::RegexManager manager;
  const std::vector<std::string_view> patterns{"/banner-*x*.js^"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.matches(plain(), patterns, 1, kUrl));
  }
}
BENCHMARK(BM_MatchCachedSingle);

void BM_MatchCachedFused(benchmark::State& state) {
  tirn::RegexManager manager;
  const std::vector<std::string> owned = fused_patterns(static_cast<int>(state.range(0)));
  const std::vector<std::string_view> patterns(owned.begin(), owned.end());
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager.matches(plain(), patterns, 1, kUrl));
  }
}
BENCHMARK(BM_MatchCachedFused)->Arg(8)->Arg(64)->Arg(512);

void BM_UpdateTime(benchmark::State& state) {
  tirn::RegexManager manager;
  const std::vector<std::string_view> patterns{"a*b"};
  for (std::uint64_t key = 0; key < 1000; ++key) (void)manager.matches(plain(), patterns, key, kUrl);
  for (auto _ : state) manager.update_time();
}
BENCHMARK(BM_UpdateTime);

}  // namespace
