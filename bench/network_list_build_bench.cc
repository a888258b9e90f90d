// Building the network rule lists into the flat buffer: time per build and
// bytes of buffer per rule, for 100,000 generated rules of the usual kinds
// and for the network rules of the installed EasyList and EasyPrivacy.
//
// Rules are parsed once outside the timed region; each iteration files
// copies of them (routing as the engine does), runs the optimizer, writes
// the lists and finishes the buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/filters/fb_builder.h"
#include "engine/filters/fb_network_builder.h"
#include "engine/filters/flat.h"
#include "engine/filters/network.h"
#include "engine/flatbuffers/containers/flat_multimap.h"
#include "engine/flatbuffers/containers/flat_set.h"
#include "engine/flatbuffers/containers/hash_index.h"
#include "engine/lists.h"
#include "engine/network_engine.h"

namespace tirn {
namespace {

constexpr std::size_t kGeneratedRules = 100000;

// One whole build; the size of the finished buffer, or 0 on failure.
std::size_t build(const std::vector<NetworkFilter>& rules) {
  EngineFlatBuilder builder;
  NetworkRulesBuilder network(/*optimize=*/true);
  for (const NetworkFilter& rule : rules) {
    route_network_filter(network, rule.clone(), NetworkFilterDebugData::kNone,
                         NetworkFilterDebugData::kNone, builder);
  }
  const auto network_rules = std::move(network).serialize(builder);
  const auto cosmetic = write_empty_cosmetic_filters(builder);
  const std::vector<flatbuffers::Offset<fb::SourceInfo>> sources = {fb::create(builder, fb::SourceInfoArgs{})};
  const auto source_info = flat_serialize(builder, sources);
  auto finished = std::move(builder).finish(network_rules, cosmetic, source_info, false);
  if (const auto* memory = std::get_if<VerifiedFlatbufferMemory>(&finished)) return memory->data().size();
  return 0;
}

// A fixed pseudo-random sequence, so every run builds the same lines.
struct Lcg {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// Lines in roughly the proportions of a large real list: mostly host rules
// and path patterns, then domain-restricted rules, exceptions, a few
// token-less patterns (which the optimizer merges), removeparam, redirect,
// "to" and badfilter rules.
std::vector<std::string> generated_lines(std::size_t count) {
  static constexpr const char* kWords[] = {"banner", "promo", "track", "pixel", "sponsor", "popup",
                                           "beacon", "affiliate", "stats", "metrics", "widget", "tag"};
  Lcg random;
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; lines.size() < count; ++i) {
    const std::string n = std::to_string(i);
    const std::string word = kWords[random.next() % std::size(kWords)];
    const std::string site = "site" + std::to_string(random.next() % 5000) + ".example";
    const std::uint32_t kind = random.next() % 100;
    if (kind < 32) {
      lines.push_back("||" + word + n + ".example^");
    } else if (kind < 47) {
      lines.push_back("/" + word + "/" + n + "/ad.js");
    } else if (kind < 55) {
      lines.push_back("/" + word + n + ".gif$image,domain=" + site + "|~sub." + site);
    } else if (kind < 62) {
      lines.push_back("$script,third-party,domain=" + site);
    } else if (kind < 72) {
      lines.push_back("@@||cdn" + n + ".example^$image,script");
    } else if (kind < 77) {
      lines.push_back("||" + word + n + ".example^$third-party");
    } else if (kind < 80) {
      lines.push_back("/*" + word + n + "*");
    } else if (kind < 84) {
      lines.push_back("$removeparam=" + word + "_" + n);
    } else if (kind < 87) {
      lines.push_back("||" + word + n + ".example/x.js$script,redirect=noop.js");
    } else if (kind < 89) {
      lines.push_back("$to=" + word + n + ".example");
    } else if (kind < 91 && i > 100) {
      lines.push_back("||" + std::string(kWords[i % std::size(kWords)]) + std::to_string(i / 2) +
                      ".example^$badfilter");
    } else if (kind < 96) {
      lines.push_back("-" + word + "-" + n + "-ad.");
    } else {
      lines.push_back("||" + word + n + ".example^$important,script");
    }
  }
  return lines;
}

struct Corpus {
  std::vector<std::string> lines;   // the rules keep views into these
  std::vector<NetworkFilter> rules;
};

Corpus& generated_corpus() {
  static Corpus corpus = [] {
    Corpus c;
    c.lines = generated_lines(kGeneratedRules);
    c.rules.reserve(c.lines.size());
    for (const std::string& line : c.lines) {
      auto rule = NetworkFilter::parse(line, false);
      if (rule) c.rules.push_back(std::move(*rule));
    }
    return c;
  }();
  return corpus;
}

Corpus& easylist_corpus() {
  static Corpus corpus = [] {
    Corpus c;
    for (const char* path : {"/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easylist.txt",
                             "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easyprivacy.txt"}) {
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      c.lines.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    c.lines.shrink_to_fit();  // the texts stay where they are from here on
    for (const std::string& text : c.lines) {
      for (NetworkFilter& rule : lists::parse_filters(text, false, {}).network) {
        c.rules.push_back(std::move(rule));
      }
    }
    return c;
  }();
  return corpus;
}

void run(benchmark::State& state, const Corpus& corpus) {
  if (corpus.rules.empty()) {
    state.SkipWithError("no rules (filter lists not installed?)");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = build(corpus.rules);
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes == 0) state.SkipWithError("the build failed");
  const double rules = static_cast<double>(corpus.rules.size());
  state.counters["rules"] = rules;
  state.counters["buffer_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_rule"] = static_cast<double>(bytes) / rules;
  state.counters["rules_per_second"] =
      benchmark::Counter(rules, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BuildGeneratedRules(benchmark::State& state) { run(state, generated_corpus()); }
BENCHMARK(BM_BuildGeneratedRules)->Unit(benchmark::kMillisecond);

void BM_BuildEasyListAndEasyPrivacy(benchmark::State& state) { run(state, easylist_corpus()); }
BENCHMARK(BM_BuildEasyListAndEasyPrivacy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tirn
