// Converting EasyList and EasyPrivacy (read from the installed
// webext-ublock-origin-chromium package) into content-rule JSON: the time of
// one whole conversion, with the rule counts and output size as counters.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content_blocking.h"
#include "engine/lists.h"

namespace {

// Tries the two install folders in order and returns the first file that opens, whole and in
// binary mode, so the sizes used later are the file's own byte counts. Gives nullopt when neither
// folder has it.
std::optional<std::string> read_list(const char* name) {
  for (const char* root : {"/usr/share/webext/ublock-origin/assets/thirdparties/easylist/",
                           "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/"}) {
    std::ifstream in(std::string(root) + name, std::ios::binary);
    if (!in) continue;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  return std::nullopt;
}

void BM_ConvertEasyListAndEasyPrivacy(benchmark::State& state) {
  const std::optional<std::string> easylist = read_list("easylist.txt");
  const std::optional<std::string> easyprivacy = read_list("easyprivacy.txt");
  // Both lists are needed. The return matters as well as the skip, since the code below
  // dereferences both optionals.
  if (!easylist || !easyprivacy) {
    state.SkipWithError("webext-ublock-origin-chromium is not installed");
    return;
  }
  std::size_t rules = 0;
  std::size_t converted = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new set each round, so parsing both lists is part of the measured time and no round adds
    // its rules to those of an earlier one.
    tirn::FilterSet set(true);
    set.add_filter_list(*easylist);
    set.add_filter_list(*easyprivacy);
    std::optional<tirn::ContentBlockingConversion> result = set.into_content_blocking();
    const std::string json = tirn::content_blocking::to_json_text(result->rules);
    benchmark::DoNotOptimize(json.data());
    // Overwritten each round. The input never changes, so the last round's figures stand for the
    // run.
    rules = result->rules.size();
    converted = result->converted_rule_texts.size();
    bytes = json.size();
  }
  // Split after the loop, so this counting is not timed.
  state.counters["lines_in"] = static_cast<double>(tirn::lists::split_lines(*easylist).size() +
                                                   tirn::lists::split_lines(*easyprivacy).size());
  state.counters["rules_converted"] = static_cast<double>(converted);
  state.counters["content_rules_out"] = static_cast<double>(rules);
  state.counters["json_bytes"] = static_cast<double>(bytes);
  // Throughput is measured in list text read, not JSON written: 10 rounds over lists of 2 MB and 1
  // MB count as 30 MB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(easylist->size() + easyprivacy->size()));
}
BENCHMARK(BM_ConvertEasyListAndEasyPrivacy)->Unit(benchmark::kMillisecond);

// The JSON writing alone, over a converted set.
void BM_WriteJson(benchmark::State& state) {
  const std::optional<std::string> easylist = read_list("easylist.txt");
  const std::optional<std::string> easyprivacy = read_list("easyprivacy.txt");
  if (!easylist || !easyprivacy) {
    state.SkipWithError("webext-ublock-origin-chromium is not installed");
    return;
  }
  // Parsing and conversion happen once, before the timed loop, which then serialises the same
  // unchanged rules every round.
  tirn::FilterSet set(true);
  set.add_filter_list(*easylist);
  set.add_filter_list(*easyprivacy);
  const std::optional<tirn::ContentBlockingConversion> result = set.into_content_blocking();
  for (auto _ : state) {
    const std::string json = tirn::content_blocking::to_json_text(result->rules);
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_WriteJson)->Unit(benchmark::kMillisecond);

}  // namespace
