// What tirn-match and tirn-query share: the allocator reading behind
// "memory_bytes", and the per-call timing summary in the format the peer
// runners print, so every row of the comparison tables is measured alike.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tirn::bench {

using Clock = std::chrono::steady_clock;

// Bytes the allocator has handed out and not yet had back.
inline std::int64_t heap_in_use() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks) + static_cast<std::int64_t>(info.hblkhd);
#else
  return 0;
#endif
}

inline double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Nearest-rank percentile of sorted values, the same rule as the peer runners.
inline double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
  rank = std::clamp<std::size_t>(rank, 1, sorted.size());
  return sorted[rank - 1];
}

// {"median_ms", "p99_ms", "mean_ms"} of per-call times in milliseconds.
inline nlohmann::ordered_json timing_summary(std::vector<double> times) {
  const double total = std::accumulate(times.begin(), times.end(), 0.0);
  std::sort(times.begin(), times.end());
  nlohmann::ordered_json summary;
  summary["median_ms"] = percentile(times, 50);
  summary["p99_ms"] = percentile(times, 99);
  summary["mean_ms"] = times.empty() ? 0.0 : total / static_cast<double>(times.size());
  return summary;
}

// Writes `bytes` to `path`, replacing it; false when that fails.
inline bool write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace tirn::bench
