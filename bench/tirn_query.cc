// tirn-query: the page cosmetic query and the host-name check through the
// core's C interface (core/include/tirn_core.h), as the application calls
// them, measured the way tirn-match measures requests.
//
//   tirn-query --mode cosmetic|dns --queries FILE [--answers OUT] LIST...
//
// The engine is tirn_engine_new's: the built-in list, plus the list files
// joined (one per line run, in order) as its one extra list. FILE holds one
// query per line: a page address (cosmetic, tirn_cosmetic_resources) or a
// host name (dns, tirn_should_block_dns_domain). Output, one JSON line:
//   {"parse_ms", "memory_bytes", "requests", "blocked_count",
//    "all": {"median_ms", "p99_ms", "mean_ms"}}
// where "requests" counts the queries and "blocked_count" the hosts blocked
// (dns) or the pages given at least one hiding selector of their own
// (cosmetic: beyond those of a page no list names, kBlankPage). --answers
// writes one byte per host (1 blocked, 0 not), or one line per page: the
// sorted JSON array of the page's own hiding selectors. The peer runners
// bench/peers/query-<peer>.mjs print and write the same.
//
// What is measured: parse_ms is the time of tirn_engine_new from texts in
// memory; memory_bytes the heap in use after it minus before it (mallinfo2;
// the joined text is freed before the second reading); per query the time
// of the one interface call (copying the returned text, freeing it right
// after the call as an application does, and reading the selectors out of
// the copy are not counted).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/run_summary.h"
#include "tirn_core.h"

namespace {

using tirn::bench::Clock;
using tirn::bench::heap_in_use;
using tirn::bench::milliseconds;

constexpr const char* kUsage = "usage: tirn-query --mode cosmetic|dns --queries FILE [--answers OUT] LIST...\n";
// A page of a reserved name, which no list names.
constexpr const char* kBlankPage = "https://tirn-blank.invalid/";

struct Options {
  std::string mode;
  std::string queries;
  std::string answers;
  std::vector<std::string> lists;
};

[[noreturn]] void fail(const std::string& message, int code = 2) {
  std::cerr << "tirn-query: " << message << '\n';
  if (code == 2) std::cerr << kUsage;
  std::exit(code);
}

Options parse_arguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--mode" || arg == "--queries" || arg == "--answers") {
      if (i + 1 >= argc) fail(std::string(arg) + " needs a value");
      (arg == "--mode" ? options.mode : arg == "--queries" ? options.queries : options.answers) = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg.size() > 1 && arg.starts_with("-")) {
      fail("unknown option " + std::string(arg));
    } else {
      options.lists.emplace_back(arg);
    }
  }
  if (options.mode != "cosmetic" && options.mode != "dns") fail("--mode is cosmetic or dns");
  if (options.queries.empty()) fail("--queries is required");
  if (options.lists.empty()) fail("at least one list file is required");
  return options;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path, 1);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return std::move(buffer).str();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path, 1);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The hiding selectors of one answer of tirn_cosmetic_resources.
std::vector<std::string> selectors_of(const char* json) {
  std::vector<std::string> out;
  if (json == nullptr) return out;
  const auto object = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) return out;
  const auto it = object.find("hide_selectors");
  if (it == object.end() || !it->is_array()) return out;
  for (const auto& selector : *it) {
    if (selector.is_string()) out.push_back(selector.get<std::string>());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_arguments(argc, argv);
  const std::vector<std::string> queries = read_lines(options.queries);
  std::vector<std::string> texts;
  for (const auto& path : options.lists) texts.push_back(read_file(path));

  const std::int64_t before = heap_in_use();
  std::string joined;
  for (const auto& text : texts) {
    joined += text;
    if (!joined.empty() && joined.back() != '\n') joined += '\n';
  }
  const auto build_start = Clock::now();
  TirnEngineHandle* engine = tirn_engine_new(joined.c_str());
  const double parse_ms = milliseconds(Clock::now() - build_start);
  std::string().swap(joined);
  const std::int64_t after = heap_in_use();

  const bool dns = options.mode == "dns";
  std::set<std::string> blank;
  if (!dns) {
    char* answer = tirn_cosmetic_resources(engine, kBlankPage);
    for (auto& selector : selectors_of(answer)) blank.insert(std::move(selector));
    tirn_string_free(answer);
  }

  std::vector<double> times(queries.size());
  std::vector<std::string> texts_out(dns ? 0 : queries.size());
  std::string answers;
  std::size_t positive = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const char* query = queries[i].c_str();
    if (dns) {
      const auto start = Clock::now();
      const bool blocked = tirn_should_block_dns_domain(engine, query);
      times[i] = milliseconds(Clock::now() - start);
      answers.push_back(blocked ? '\1' : '\0');
      positive += blocked ? 1 : 0;
    } else {
      const auto start = Clock::now();
      char* answer = tirn_cosmetic_resources(engine, query);
      times[i] = milliseconds(Clock::now() - start);
      // Copied and handed back at once, untimed, as an application does:
      // kept whole, every answer of ~18 kB would land in pages never
      // touched before, and first touching them costs more than the query.
      if (answer != nullptr) texts_out[i] = answer;
      tirn_string_free(answer);
    }
  }
  // The answers are read only after the timed loop: parsing one between two
  // calls frees hundreds of small blocks, and glibc tidies them up at the
  // next large allocation, which would land inside the next timed call.
  for (const std::string& answer : texts_out) {
    std::vector<std::string> own;
    for (auto& selector : selectors_of(answer.c_str())) {
      if (!blank.contains(selector)) own.push_back(std::move(selector));
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    positive += own.empty() ? 0 : 1;
    answers += nlohmann::json(own).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    answers += '\n';
  }
  tirn_engine_free(engine);

  if (!options.answers.empty()) {
    if (!tirn::bench::write_bytes(options.answers, answers)) fail("cannot write " + options.answers, 1);
  }

  nlohmann::ordered_json result;
  result["parse_ms"] = parse_ms;
  result["memory_bytes"] = after - before;
  result["requests"] = queries.size();
  result["blocked_count"] = positive;
  result["all"] = tirn::bench::timing_summary(std::move(times));
  std::cout << result.dump() << '\n';
  return 0;
}
