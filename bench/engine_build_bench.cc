// Building a whole engine (network lists, cosmetic tables and source
// records in one buffer) from EasyList and EasyPrivacy, read from the
// installed webext-ublock-origin-chromium package, and from the built-in
// list: the time of one build, with its memory and buffer size as counters.
// A last benchmark times the per-page cosmetic query on the large engine.
//
// Memory is counted by this program's own operator new and delete, which
// every allocation of the engine, the FlatBuffers builder and the standard
// containers goes through:
// - peak_build_heap_bytes: the most heap in use at any moment of a build,
//   above what was in use before it (the list texts, held outside, are
//   not counted);
// - engine_heap_bytes: heap still held by the finished engine;
// - buffer_bytes: the flat buffer alone;
// - max_rss_bytes: the process's peak resident size (getrusage), all
//   benchmarks of the run included;
// - mallinfo_in_use_bytes: the C heap in use with the engine alive
//   (mallinfo2), for a cross-check that also sees malloc calls.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/filters/filter_data_context.h"

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* counted_alloc(std::size_t size, std::size_t alignment = 0) {
  void* p = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&p, alignment, size == 0 ? 1 : size) != 0) p = nullptr;
  } else {
    p = std::malloc(size == 0 ? 1 : size);
  }
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now = live_bytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void counted_free(void* p) {
  if (p == nullptr) return;
  live_bytes.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void* operator new(std::size_t size, std::align_val_t a) { return counted_alloc(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted_alloc(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }

namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::optional<std::string> read_installed_list(const char* name) {
  for (const char* root : {"/usr/share/webext/ublock-origin/assets/thirdparties/easylist/",
                           "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/"}) {
    if (auto text = read_file(std::string(root) + name)) return text;
  }
  return std::nullopt;
}

tirn::Engine build_engine(const std::vector<std::string>& lists, bool optimize) {
  tirn::FilterSet set;
  for (const std::string& text : lists) set.add_filter_list(text);
  auto engine = tirn::Engine::new_with_filter_set_internal(std::move(set), optimize);
  if (!engine) std::abort();
  return std::move(engine).value();
}

void build_benchmark(benchmark::State& state, const std::vector<std::string>& lists, bool optimize) {
  std::size_t buffer = 0;
  std::size_t peak_build = 0;
  std::size_t retained = 0;
  std::size_t in_use = 0;
  for (auto _ : state) {
    const std::size_t before = live_bytes.load();
    peak_bytes.store(before);
    tirn::Engine engine = build_engine(lists, optimize);
    benchmark::DoNotOptimize(&engine);
    state.PauseTiming();
    peak_build = peak_bytes.load() - before;
    retained = live_bytes.load() - before;
    buffer = engine.filter_data_context()->memory().data().size();
    const struct mallinfo2 info = mallinfo2();
    in_use = info.uordblks + info.hblkhd;
    state.ResumeTiming();
  }
  std::size_t lines = 0;
  std::size_t bytes = 0;
  for (const std::string& text : lists) {
    lines += tirn::lists::split_lines(text).size();
    bytes += text.size();
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["buffer_bytes"] = static_cast<double>(buffer);
  state.counters["peak_build_heap_bytes"] = static_cast<double>(peak_build);
  state.counters["engine_heap_bytes"] = static_cast<double>(retained);
  state.counters["mallinfo_in_use_bytes"] = static_cast<double>(in_use);
  state.counters["max_rss_bytes"] = static_cast<double>(usage.ru_maxrss) * 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

const std::optional<std::vector<std::string>>& easy_lists() {
  static const std::optional<std::vector<std::string>> lists = []() -> std::optional<std::vector<std::string>> {
    auto easylist = read_installed_list("easylist.txt");
    auto easyprivacy = read_installed_list("easyprivacy.txt");
    if (!easylist || !easyprivacy) return std::nullopt;
    return std::vector<std::string>{std::move(*easylist), std::move(*easyprivacy)};
  }();
  return lists;
}

void BM_EngineBuildEasyListAndEasyPrivacy(benchmark::State& state) {
  if (!easy_lists()) {
    state.SkipWithError("webext-ublock-origin-chromium is not installed");
    return;
  }
  build_benchmark(state, *easy_lists(), state.range(0) != 0);
}
BENCHMARK(BM_EngineBuildEasyListAndEasyPrivacy)->ArgName("optimize")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_EngineBuildBuiltInList(benchmark::State& state) {
  const auto text = read_file(std::string(TIRN_SOURCE_DIR) + "/core/builtin_filter_list.txt");
  if (!text) {
    state.SkipWithError("core/builtin_filter_list.txt is missing");
    return;
  }
  build_benchmark(state, {*text}, true);
}
BENCHMARK(BM_EngineBuildBuiltInList)->Unit(benchmark::kMillisecond);

// One page's cosmetic answer: the document request, the generichide check
// and the table lookups, on the EasyList and EasyPrivacy engine.
void BM_UrlCosmeticResources(benchmark::State& state) {
  if (!easy_lists()) {
    state.SkipWithError("webext-ublock-origin-chromium is not installed");
    return;
  }
  const tirn::Engine engine = build_engine(*easy_lists(), true);
  const char* pages[] = {"https://www.youtube.com/watch?v=abc", "https://news.example.co.uk/article/1",
                         "https://www.reddit.com/", "https://192.168.1.1/"};
  std::size_t selectors = 0;
  std::size_t index = 0;
  for (auto _ : state) {
    const tirn::UrlSpecificResources answer = engine.url_cosmetic_resources(pages[index++ % 4]);
    selectors = answer.hide_selectors.size();
    benchmark::DoNotOptimize(selectors);
  }
  state.counters["hide_selectors_last"] = static_cast<double>(selectors);
}
BENCHMARK(BM_UrlCosmeticResources)->Unit(benchmark::kMicrosecond);

}  // namespace
