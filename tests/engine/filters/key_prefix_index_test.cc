#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/network_engine.h"
#include "tests/engine/network_engine_support.h"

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

// The presence filter of a small map never refuses a stored key, and
// refuses most absent ones, whatever the size of the map.
TEST(KeyPresenceFilter, NeverRefusesAStoredKey) {
  std::mt19937 random(11);
  for (const std::size_t size : {std::size_t{1}, std::size_t{5}, std::size_t{300}, std::size_t{2047}}) {
    SCOPED_TRACE(size);
    std::vector<std::uint32_t> keys = {0, 0xFFFFFFFF};
    while (keys.size() < size + 2) keys.push_back(static_cast<std::uint32_t>(random()));
    std::sort(keys.begin(), keys.end());
    const KeyPresenceFilter filter(keys);
    for (const std::uint32_t key : keys) EXPECT_TRUE(filter.may_contain(key)) << key;
    std::size_t passed = 0;
    constexpr int kProbes = 4000;
    for (int i = 0; i < kProbes; ++i) passed += filter.may_contain(static_cast<std::uint32_t>(random())) ? 1 : 0;
    EXPECT_LT(passed, kProbes / 2);
  }
}

// Small rule maps (with a presence filter) and the token-less rules under
// key 0 still find their rules.
TEST(KeyPresenceFilter, SmallRuleMapsFindEveryRule) {
  auto engine = testing::network_engine_from_lists({"/banner-ad.\n||tracker.example^$important\n@@||tracker.example/ok^\n"
                                           "$ping,third-party\n"});
  ASSERT_TRUE(engine);
  struct Case {
    const char* url;
    const char* type;
    bool blocked;
  };
  const Case cases[] = {
      {"https://site.test/banner-ad.gif", "image", true},
      {"https://tracker.example/ok/x.js", "script", true},  // important beats the exception
      {"https://a.test/p", "ping", true},
      {"https://site.test/banner.gif", "image", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto result = engine->check(c.url, "https://page.test/", c.type);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->blocked(), c.blocked);
  }
}

// A rule map large enough to be indexed still finds every rule, and only
// where it applies.
TEST(KeyPrefixIndex, LargeRuleMapFindsEveryRule) {
  std::string list;
  constexpr int kRules = 6000;
  for (int i = 0; i < kRules; ++i) list += "||host" + std::to_string(i) + ".example^\n";
  auto engine = testing::network_engine_from_lists({list});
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
