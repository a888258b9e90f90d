#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "tests/engine/filters/domain_position_index_support.h"

namespace tirn {
namespace {

TEST(DomainPositionIndex, FindsEveryHashAtItsFirstPosition) {
  // Hashes that share their low bits probe past each other; a repeated hash
  // keeps the position it had first.
  std::vector<std::uint64_t> hashes = {7, 7 + (1ULL << 40), 7 + (2ULL << 40), 12, 7, 99};
  std::mt19937_64 random(3);
  for (int i = 0; i < 3000; ++i) hashes.push_back(random());
  const DomainPositionIndex index(hashes);
  EXPECT_EQ(testing::DomainPositionIndexProbe::size(index), hashes.size() - 1);
  EXPECT_EQ(index.find(7), std::optional<std::uint32_t>(0));
  EXPECT_EQ(index.find(7 + (2ULL << 40)), std::optional<std::uint32_t>(2));
  EXPECT_EQ(index.find(99), std::optional<std::uint32_t>(5));
  for (std::size_t i = 6; i < hashes.size(); ++i) ASSERT_EQ(index.find(hashes[i]), i);
  EXPECT_FALSE(index.find(7 + (3ULL << 40)).has_value());
  EXPECT_FALSE(index.find(13).has_value());

  const DomainPositionIndex none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.find(7).has_value());
}

}  // namespace
}  // namespace tirn
