#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/network_engine.h"

namespace tirn {
namespace {

// Every stored run of equal keys lies inside its bucket, for keys at both
// ends of the range, long runs, and clustered values.
TEST(KeyPrefixIndex, BucketsHoldEveryRunOfEqualKeys) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> keys = {0, 0, 0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF};
  for (int i = 0; i < 5000; ++i) keys.push_back(static_cast<std::uint32_t>(random()));
  for (int i = 0; i < 300; ++i) keys.push_back(0x12345678);                // one long run
  for (std::uint32_t i = 0; i < 200; ++i) keys.push_back(0xABCD0000 + i);  // one dense cluster
  std::sort(keys.begin(), keys.end());
  const KeyPrefixIndex index(keys);

  std::vector<std::uint32_t> probes = keys;
  for (int i = 0; i < 2000; ++i) probes.push_back(static_cast<std::uint32_t>(random()));  // mostly absent
  for (const std::uint32_t probe : probes) {
    SCOPED_TRACE(probe);
    const auto [first, last] = std::equal_range(keys.begin(), keys.end(), probe);
    const auto [from, to] = index.bounds(probe);
    ASSERT_LE(from, to);
    ASSERT_LE(to, keys.size());
    EXPECT_LE(from, static_cast<std::size_t>(first - keys.begin()));
    EXPECT_GE(to, static_cast<std::size_t>(last - keys.begin()));
  }
}

// A rule map large enough to be indexed still finds every rule, and only
// where it applies.
TEST(KeyPrefixIndex, LargeRuleMapFindsEveryRule) {
  std::string list;
  constexpr int kRules = 6000;
  for (int i = 0; i < kRules; ++i) list += "||host" + std::to_string(i) + ".example^\n";
  auto engine = NetworkEngine::from_lists({list});
  ASSERT_TRUE(engine);
  for (int i = 0; i < kRules; i += 7) {
    SCOPED_TRACE(i);
    const std::string host = "host" + std::to_string(i) + ".example";
    const auto hit = engine->check("https://" + host + "/a.js", "https://page.test/", "script");
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->blocked());
    const auto miss = engine->check("https://x" + host + "/a.js", "https://page.test/", "script");
    ASSERT_TRUE(miss);
    EXPECT_FALSE(miss->blocked());
  }
}

}  // namespace
}  // namespace tirn
