// tirn-match: builds one engine from filter list files, decides every request
// of a newline-delimited JSON file and prints what that cost.
//
//   tirn-match --requests FILE.ndjson [--decisions OUT.bin] [--network-only] LIST...
//
// The engine is the full one the application builds (network and cosmetic
// rules); --network-only builds the network rules alone, for comparison.
//
// Each request line is an object {"url", "frameUrl", "cpt"} (a missing or
// non-text field counts as the empty text). Output, one JSON line:
//   {"parse_ms", "memory_bytes", "requests", "blocked_count",
//    "all": {"median_ms", "p99_ms", "mean_ms"}}
// --decisions writes one byte per request in input order: 1 blocked, 0 not.
// The peer runners under bench/peers/ print the same figures the same way,
// and bench/compare.py sets them side by side.
//
// What is measured:
// - parse_ms: steady-clock time of MatchEngine::build from texts already in
//   memory (reading the files is not counted).
// - memory_bytes: heap in use after the build minus before it (mallinfo2:
//   bytes in allocated chunks plus mmap-ed blocks). The original list texts
//   live across both readings and cancel out; the copies handed to the build
//   are made after the first reading, so whatever the engine keeps of them
//   counts against it and whatever it releases does not.
// - per request: steady-clock time of one should_block call, which includes
//   turning the three texts into the engine's request.
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/run_summary.h"
#include "bench/tirn_match_engine.h"

namespace {

using tirn::bench::Clock;
using tirn::bench::heap_in_use;
using tirn::bench::milliseconds;

struct Options {
  std::string requests;
  std::string decisions;
  bool network_only = false;
  std::vector<std::string> lists;
};

struct RequestText {
  std::string url;
  std::string frame_url;
  std::string type;
};

[[noreturn]] void fail(const std::string& message, int code = 2) {
  std::cerr << "tirn-match: " << message << '\n';
  if (code == 2) {
    std::cerr << "usage: tirn-match --requests FILE.ndjson [--decisions OUT.bin] [--network-only] LIST...\n";
  }
  std::exit(code);
}

Options parse_arguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--requests" || arg == "--decisions") {
      if (i + 1 >= argc) fail(std::string(arg) + " needs a file");
      (arg == "--requests" ? options.requests : options.decisions) = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::cout << "usage: tirn-match --requests FILE.ndjson [--decisions OUT.bin] [--network-only] LIST...\n";
      std::exit(0);
    } else if (arg == "--network-only") {
      options.network_only = true;
    } else if (arg.size() > 1 && arg.starts_with("-")) {
      fail("unknown option " + std::string(arg));
    } else {
      options.lists.emplace_back(arg);
    }
  }
  if (options.requests.empty()) fail("--requests is required");
  if (options.lists.empty()) fail("at least one list file is required");
  return options;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path, 1);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) fail("cannot read " + path, 1);
  return std::move(buffer).str();
}

std::string text_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::vector<RequestText> read_requests(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path, 1);
  std::vector<RequestText> requests;
  std::string line;
  std::size_t line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); })) continue;
    auto object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded()) fail(path + ":" + std::to_string(line_number) + ": not valid JSON", 1);
    if (!object.is_object()) fail(path + ":" + std::to_string(line_number) + ": not a JSON object", 1);
    requests.push_back({text_field(object, "url"), text_field(object, "frameUrl"), text_field(object, "cpt")});
  }
  if (in.bad()) fail("cannot read " + path, 1);
  return requests;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_arguments(argc, argv);
  const std::vector<RequestText> requests = read_requests(options.requests);
  std::vector<std::string> texts;
  texts.reserve(options.lists.size());
  for (const auto& path : options.lists) texts.push_back(read_file(path));

  if (!tirn::bench::MatchEngine::is_wired()) {
    std::cerr << "tirn-match: warning: the engine is not wired in yet (bench/tirn_match_engine.cc is a "
                 "stand-in); nothing is built and every request is reported not blocked\n";
  }

  const std::int64_t before = heap_in_use();
  std::vector<std::string> copies = texts;
  const auto build_start = Clock::now();
  auto built = tirn::bench::MatchEngine::build(std::move(copies), options.network_only);
  const double parse_ms = milliseconds(Clock::now() - build_start);
  const std::int64_t after = heap_in_use();
  if (!built.engine) fail("the engine could not be built: " + built.error, 1);
  tirn::bench::MatchEngine& engine = *built.engine;

  std::vector<double> times(requests.size());
  std::vector<std::uint8_t> decisions(requests.size());
  std::size_t blocked = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const RequestText& r = requests[i];
    const auto start = Clock::now();
    const bool verdict = engine.should_block(r.url, r.frame_url, r.type);
    times[i] = milliseconds(Clock::now() - start);
    decisions[i] = verdict ? 1 : 0;
    blocked += verdict ? 1 : 0;
  }

  // An engine that grows while matching (caches) shows it here; standard
  // error keeps the JSON line's format.
  const auto buffers = static_cast<std::int64_t>(times.capacity() * sizeof(double) + decisions.capacity());
  std::cerr << "memory after deciding every request: " << heap_in_use() - before - buffers << " bytes\n";

  if (!options.decisions.empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(decisions.data()), decisions.size());
    if (!tirn::bench::write_bytes(options.decisions, bytes)) fail("cannot write " + options.decisions, 1);
  }

  nlohmann::ordered_json result;
  result["parse_ms"] = parse_ms;
  result["memory_bytes"] = after - before;
  result["requests"] = requests.size();
  result["blocked_count"] = blocked;
  result["all"] = tirn::bench::timing_summary(std::move(times));
  std::cout << result.dump() << '\n';
  return 0;
}
