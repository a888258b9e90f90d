// The network decision on the installed EasyList and EasyPrivacy: time per
// request for a fixed mix of page, first-party, CDN and advertising
// requests, with the request already built (the Blocker alone) and from its
// texts (request model included), and the generic-hiding check of a page.
// The counters give the share of blocked requests of the mix, so a change
// in the decision shows next to a change in speed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/network_engine.h"

namespace tirn {
namespace {

struct Texts {
  const char* url;
  const char* source;
  const char* type;
};

// A page visit in miniature: the page, its own resources, CDN and embeds,
// advertising and tracking requests, with and without queries.
constexpr Texts kMix[] = {
    {"https://www.example-news.com/2026/12/story.html", "", "document"},
    {"https://www.example-news.com/static/app.3f2a.js", "https://www.example-news.com/", "script"},
    {"https://www.example-news.com/static/site.css", "https://www.example-news.com/", "stylesheet"},
    {"https://img.example-news.com/photos/1.jpg?w=640", "https://www.example-news.com/", "image"},
    {"https://cdn.jsdelivr.net/npm/lib@1/dist/lib.min.js", "https://www.example-news.com/", "script"},
    {"https://fonts.gstatic.com/s/roboto/v30/a.woff2", "https://www.example-news.com/", "font"},
    {"https://www.googletagmanager.com/gtm.js?id=GTM-XXXX", "https://www.example-news.com/", "script"},
    {"https://www.google-analytics.com/analytics.js", "https://www.example-news.com/", "script"},
    {"https://securepubads.g.doubleclick.net/tag/js/gpt.js", "https://www.example-news.com/", "script"},
    {"https://pagead2.googlesyndication.com/pagead/js/adsbygoogle.js", "https://www.example-news.com/",
     "script"},
    {"https://www.facebook.com/tr?id=1&ev=PageView&noscript=1", "https://www.example-news.com/", "image"},
    {"https://bat.bing.com/action/0?ti=1&Ver=2", "https://www.example-news.com/", "ping"},
    {"https://www.example-news.com/ads/banner_728x90.gif", "https://www.example-news.com/", "image"},
    {"https://www.example-news.com/api/comments?page=2", "https://www.example-news.com/", "xmlhttprequest"},
    {"https://www.youtube.com/embed/abc?autoplay=0", "https://www.example-news.com/", "sub_frame"},
    {"https://static.xx.fbcdn.net/rsrc.php/v3/x.js", "https://www.facebook.com/", "script"},
    {"https://example-shop.com/p/123?utm_source=news&utm_medium=email", "", "document"},
    {"wss://live.example-news.com/socket", "https://www.example-news.com/", "websocket"},
};

std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Built once for all benchmarks; nullopt when the lists are not installed.
const std::optional<NetworkEngine>& engine() {
  static const std::optional<NetworkEngine> built = []() -> std::optional<NetworkEngine> {
    FilterSet set;
    for (const char* path : {"/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easylist.txt",
                             "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easyprivacy.txt"}) {
      std::string text = read_file(path);
      if (text.empty()) return std::nullopt;
      set.add_filter_list(std::move(text));
    }
    auto result = NetworkEngine::from_filter_set(std::move(set));
    if (!result) return std::nullopt;
    return std::move(result).value();
  }();
  return built;
}

std::vector<Request> requests() {
  std::vector<Request> out;
  for (const Texts& texts : kMix) {
    auto request = Request::create(texts.url, texts.source, texts.type, "get");
    if (request) out.push_back(std::move(request).value());
  }
  return out;
}

void BM_DecideBuiltRequests(benchmark::State& state) {
  if (!engine()) {
    state.SkipWithError("EasyList and EasyPrivacy are not installed");
    return;
  }
  const std::vector<Request> mix = requests();
  std::size_t blocked = 0;
  std::size_t decided = 0;
  for (auto _ : state) {
    for (const Request& request : mix) {
      const BlockerResult result = engine()->check_network_request(request);
      blocked += result.blocked();
      ++decided;
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(decided));
  state.counters["blocked_share"] = decided == 0 ? 0.0 : static_cast<double>(blocked) / decided;
}
BENCHMARK(BM_DecideBuiltRequests);

void BM_DecideFromTexts(benchmark::State& state) {
  if (!engine()) {
    state.SkipWithError("EasyList and EasyPrivacy are not installed");
    return;
  }
  std::size_t decided = 0;
  for (auto _ : state) {
    for (const Texts& texts : kMix) {
      auto result = engine()->check(texts.url, texts.source, texts.type, "get");
      ++decided;
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(decided));
}
BENCHMARK(BM_DecideFromTexts);

void BM_GenericHide(benchmark::State& state) {
  if (!engine()) {
    state.SkipWithError("EasyList and EasyPrivacy are not installed");
    return;
  }
  const Request page = *Request::create("https://www.example-news.com/2026/12/story.html",
                                        "https://www.example-news.com/2026/12/story.html", "document", "get");
  for (auto _ : state) benchmark::DoNotOptimize(engine()->blocker().check_generic_hide(page));
}
BENCHMARK(BM_GenericHide);

}  // namespace
}  // namespace tirn
