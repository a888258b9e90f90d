// Timings of the blocking web view's caches, in real WebKitGTK (run under
// Xvfb: xvfb-run -a dbus-run-session -- build/bench/tirn-webview-timings):
//   1. first start: the built-in list converted and compiled into an empty
//      rule-list store;
//   2. later start: the compiled list found in the store (must stay under
//      10 ms);
//   3. a fixture page's finished load to its hiding style applied, for a
//      host seen for the first time (engine query on a worker) and for a
//      host already cached.
// Prints medians and p99 in milliseconds.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/runtime/ad_block_rule_cache.h"
#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_coordinator.h"
#include "app/runtime/web_view_pool.h"
#include "platform/user_scripts.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"
#include "tests/platform/test_server_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using tirn::testing::runUntil;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
  double median = 0, p99 = 0, min = 0, max = 0;
};

Summary summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  Summary s;
  if (values.empty()) return s;
  s.median = values[values.size() / 2];
  s.p99 = values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * 0.99))];
  s.min = values.front();
  s.max = values.back();
  return s;
}

void print(const char* name, const std::vector<double>& values) {
  Summary s = summarize(values);
  std::printf("%-44s n=%-4zu median %8.2f ms  p99 %8.2f ms  min %8.2f  max %8.2f\n", name, values.size(), s.median,
              s.p99, s.min, s.max);
}

// Loads the rule list through `cache` and returns the time it took.
double timePreload(tirn::runtime::AdBlockRuleCache& cache) {
  bool done = false;
  Clock::time_point start = Clock::now();
  cache.preloadIfNeeded([&] { done = true; });
  runUntil([&] { return done; }, std::chrono::minutes(5));
  double took = ms(Clock::now() - start);
  if (!cache.cachedRuleList()) std::fprintf(stderr, "no rule list\n");
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tirn;
  int firstStarts = argc > 1 ? std::atoi(argv[1]) : 5;
  int lookups = argc > 2 ? std::atoi(argv[2]) : 50;
  int pages = argc > 3 ? std::atoi(argv[3]) : 200;
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  gtk_init();

  runtime::TirnCoreBridge bridge;
  bridge.prepareEngine();

  // 1 and 2: each first start in an empty store; lookups in the last one.
  std::vector<double> first, later;
  testing::TemporaryProfile keep;
  for (int i = 0; i < firstStarts; ++i) {
    testing::TemporaryProfile profile;
    platform::ContentFilterStore store(runtime::ruleListStoreFolder(profile.directories()));
    // A fresh bridge each time, so the conversion is not the cached one.
    runtime::TirnCoreBridge fresh;
    runtime::AdBlockRuleCache cache(store, [&fresh] { return fresh.contentBlockingJSON(); });
    first.push_back(timePreload(cache));
  }
  {
    platform::ContentFilterStore store(runtime::ruleListStoreFolder(keep.directories()));
    runtime::AdBlockRuleCache compiling(store, [&bridge] { return bridge.contentBlockingJSON(); });
    timePreload(compiling);
    for (int i = 0; i < lookups; ++i) {
      runtime::AdBlockRuleCache cache(store, [] { return std::optional<std::string>(); });
      later.push_back(timePreload(cache));
    }
  }
  print("first start: convert + compile", first);
  print("later start: store lookup", later);

  // 3: a fixture page on distinct hosts (first visit) and on one host again.
  testing::LocalHttpServer server;
  platform::WebSession session(keep.directories());
  testing::routeThroughProxy(session, server.origin());
  platform::AudioSession audio;
  platform::NowPlayingCenter nowPlaying;
  runtime::WebViewPool::Options poolOptions;
  poolOptions.warmupHtml = "<!doctype html>";
  poolOptions.warmupBaseUri = server.url("/");
  runtime::WebViewPool pool(session, audio, nowPlaying, poolOptions);
  platform::ContentFilterStore store(runtime::ruleListStoreFolder(keep.directories()));
  runtime::AdBlockRuleCache ruleCache(store, [&bridge] { return bridge.contentBlockingJSON(); });
  timePreload(ruleCache);
  runtime::CosmeticStyleCache styleCache;
  runtime::AdBlockWebViewContext context;
  context.pool = &pool;
  context.ruleCache = &ruleCache;
  context.styleCache = &styleCache;
  context.bridge = &bridge;

  // The page reports the style element's arrival through a handler of its own.
  const std::string page =
      "<!doctype html><title>forum</title><div class='sidebar-sponsored'>ad</div>"
      "<script>new MutationObserver(function(){if(document.getElementById('__tirn_dynamic_css__')&&!window.r){"
      "window.r=1;window.webkit.messageHandlers.styled.postMessage('styled');}}).observe(document.documentElement,"
      "{childList:true,subtree:true});</script>";
  server.addPage("/r/page", page);

  Clock::time_point finishedAt{};
  std::vector<double>* sink = nullptr;
  bool styled = false;
  context.installPageBridge = [&](WebKitUserContentManager* manager, const std::string&) {
    platform::registerScriptMessageReceiver(manager, "styled", "", [&](const std::string&) {
      if (sink) sink->push_back(ms(Clock::now() - finishedAt));
      styled = true;
    });
  };
  platform::Published<std::string> currentURL;
  platform::Published<int> blocked{0};
  platform::Published<runtime::PopupWebViewItemPtr> popup;
  runtime::WebProgressState progress;
  runtime::AdBlockWebView inputs("reddit", *platform::Url::parseLenient("http://www.reddit.com/r/page"));
  inputs.currentURLString = currentURL;
  inputs.blockedCount = blocked;
  inputs.activePopup = popup;
  inputs.progressState = &progress;
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  runtime::AdBlockWebViewHost host(context);
  gtk_window_set_child(GTK_WINDOW(window), host.widget());
  gtk_window_present(GTK_WINDOW(window));
  host.update(inputs);
  WebKitWebView* view = host.webView();
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer at) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<Clock::time_point*>(at) = Clock::now();
                   }),
                   &finishedAt);
  runUntil([&] { return styled; }, std::chrono::seconds(30));

  std::vector<double> cold, warm;
  for (int i = 0; i < pages; ++i) {
    for (bool firstVisit : {true, false}) {
      std::string url = firstVisit ? "http://r" + std::to_string(i) + ".reddit.com/r/page"
                                   : "http://www.reddit.com/r/page?" + std::to_string(i);
      sink = firstVisit ? &cold : &warm;
      styled = false;
      webkit_web_view_load_uri(view, url.c_str());
      if (!runUntil([&] { return styled; }, std::chrono::seconds(30))) std::fprintf(stderr, "no style: %s\n", url.c_str());
    }
  }
  sink = nullptr;
  print("finished load -> style, host first seen", cold);
  print("finished load -> style, host cached", warm);
  gtk_window_destroy(GTK_WINDOW(window));
  return 0;
}
