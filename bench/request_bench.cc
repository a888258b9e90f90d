// Building the request model (Request::create) from its texts, alone, on a
// realistic mix of addresses: the first 4,000 requests of
// tools/generate_requests (its default seed), or an inline mix of page,
// first-party, CDN, advertising and unusual addresses when the generator
// cannot run. Next to it, the pieces a request is made of: address
// normalisation, the tokenizer and SeaHash.
//
// For instruction counts on a loaded machine, run under callgrind and read
// the cost of run_create (making and freeing requests) divided by the calls
// of Request::create (a few iterations, past the first, give steady figures):
//   valgrind --tool=callgrind
//     --toggle-collect='tirn::(anonymous namespace)::run_create*'
//     bench/request_bench --benchmark_filter=RequestCreate/generated
//     --benchmark_min_time=4
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/request.h"
#include "engine/url_parser/url_parser.h"
#include "engine/utils/seahash.h"
#include "engine/utils/tokenizer.h"

namespace tirn {
namespace {

struct Texts {
  std::string url;
  std::string source;
  std::string type;
};

const Texts kInline[] = {
    {"https://www.example-news.com/2026/12/story.html", "", "main_frame"},
    {"https://www.example-news.com/static/app.3f2a.js", "https://www.example-news.com/", "script"},
    {"https://img.example-news.com/photos/1.jpg?w=640&h=480", "https://www.example-news.com/", "image"},
    {"https://cdn.jsdelivr.net/npm/lib@1/dist/lib.min.js", "https://www.example-news.com/", "script"},
    {"https://fonts.gstatic.com/s/roboto/v30/KFOmCnqEu92Fr1Mu4mxK.woff2", "https://www.bbc.co.uk/news", "font"},
    {"https://www.googletagmanager.com/gtm.js?id=GTM-XXXX", "https://www.example-news.com/", "script"},
    {"https://securepubads.g.doubleclick.net/tag/js/gpt.js", "https://www.theguardian.com/uk", "script"},
    {"https://www.facebook.com/tr?id=1&ev=PageView&noscript=1", "https://shop.example.co.uk/", "image"},
    {"https://scontent.cdninstagram.com/img/2023/home-8948.avif?utm_source=news&t=b19a6d86",
     "https://www.instagram.com/update/top-c55001", "image"},
    {"https://api.github.com/assets/js/runtime.1dc91384.js?lang=9680&h=feed&v=9682",
     "https://github.com/culture/music-40e22d", "script"},
    {"HTTPS://User:Pass@WWW.Example.COM:8443/Path/To/Thing?Q=Ab", "https://www.example.com/", "xmlhttprequest"},
    {"https://b\xC3\xBC" "cher.example/stra\xC3\x9F" "e?\xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA=1",
     "https://xn--bcher-kva.example/", "document"},
    {"wss://live.example-news.com/socket?token=abc123", "https://www.example-news.com/", "websocket"},
    {"http://192.168.1.20:8080/status.json", "http://192.168.1.20:8080/", "xmlhttprequest"},
};

// Pulls the text of `"key":"..."` out of one generator line (the generator
// writes plain ASCII; an escaped quote is kept as written, which is enough
// for timing).
std::string json_text(std::string_view line, std::string_view key) {
  const std::string needle = "\"" + std::string(key) + "\":\"";
  const std::size_t start = line.find(needle);
  if (start == std::string_view::npos) return {};
  std::size_t i = start + needle.size();
  std::string out;
  for (; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    out.push_back(line[i]);
  }
  return out;
}

std::vector<Texts> generated() {
  std::vector<Texts> out;
  const std::string command =
      "python3 '" TIRN_SOURCE_DIR "/tools/generate_requests' --count 4000 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::string line;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
      line += chunk;
      if (line.empty() || line.back() != '\n') continue;
      out.push_back({json_text(line, "url"), json_text(line, "frameUrl"), json_text(line, "cpt")});
      line.clear();
    }
    pclose(pipe);
  }
  if (out.empty()) out.assign(std::begin(kInline), std::end(kInline));
  return out;
}

const std::vector<Texts>& mix(bool inline_only) {
  static const std::vector<Texts> from_generator = generated();
  static const std::vector<Texts> inline_mix(std::begin(kInline), std::end(kInline));
  return inline_only ? inline_mix : from_generator;
}

// Every request is made and dropped, so freeing it counts too.
void run_create(benchmark::State& state, const std::vector<Texts>& texts) {
  std::size_t made = 0;
  for (auto _ : state) {
    for (const Texts& t : texts) {
      auto request = Request::create(t.url, t.source, t.type, "get");
      benchmark::DoNotOptimize(request);
      ++made;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(made));
  state.counters["per_request"] = benchmark::Counter(
      static_cast<double>(made), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RequestCreate_generated(benchmark::State& state) { run_create(state, mix(false)); }
void BM_RequestCreate_inline(benchmark::State& state) { run_create(state, mix(true)); }

void BM_ParseUrl(benchmark::State& state) {
  const std::vector<Texts>& texts = mix(false);
  std::size_t done = 0;
  for (auto _ : state) {
    for (const Texts& t : texts) {
      auto parsed = url_parser::parse_url(t.url);
      benchmark::DoNotOptimize(parsed);
      ++done;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(done));
}

void BM_Tokenizer(benchmark::State& state) {
  const std::vector<Texts>& texts = mix(false);
  utils::TokenBuffer buffer;
  std::size_t done = 0;
  for (auto _ : state) {
    for (const Texts& t : texts) {
      buffer.clear();
      utils::fast_tokenizer_no_regex(t.url, {}, buffer);
      benchmark::DoNotOptimize(buffer);
      ++done;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(done));
}

void BM_SeaHash(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'k');
  for (auto _ : state) benchmark::DoNotOptimize(seahash(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_RequestCreate_generated)->Name("RequestCreate/generated");
BENCHMARK(BM_RequestCreate_inline)->Name("RequestCreate/inline");
BENCHMARK(BM_ParseUrl);
BENCHMARK(BM_Tokenizer);
BENCHMARK(BM_SeaHash)->Arg(3)->Arg(8)->Arg(13)->Arg(40);

}  // namespace
}  // namespace tirn
