#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/utils/bigram_filter.h"

namespace tirn {
namespace {

TEST(BigramFilter, EverySubstringOfAnAddedTextIsPossible) {
  // Random bytes, the whole range included, in both added forms: a pattern
  // that occurs must never be turned away.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text(1 + random() % 120, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    BigramFilter pairs;
    const bool lowered = round % 2 == 0;
    std::string added = text;
    if (lowered) {
      for (char& c : added) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    pairs.add(added, lowered);
    for (int probe = 0; probe < 50; ++probe) {
      const std::size_t from = random() % text.size();
      const std::size_t length = random() % (text.size() - from + 1);
      const std::string pattern = text.substr(from, length);
      ASSERT_TRUE(pairs.may_contain(pattern)) << "round " << round << " pattern at " << from;
    }
  }
}

TEST(BigramFilter, AddSetsExactlyTheSlotsOfThePairs) {
  // Pairs are added sixteen at a time with a final block that overlaps the
  // one before: every length around those edges, both added forms, the
  // whole byte range. The set must hold the slot of every pair and no other.
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 80, '\0');
    for (char& c : text) c = static_cast<char>(random() % 3 == 0 ? 'A' + random() % 26 : random() % 256);
    const bool lowered = round % 2 == 0;
    if (lowered) {
      for (char& c : text) c = static_cast<char>(BigramFilter::fold(static_cast<unsigned char>(c)));
    }
    BigramFilter pairs;
    pairs.add(text, lowered);
    std::vector<bool> expected(BigramFilter::kBits, false);
    for (std::size_t i = 1; i < text.size(); ++i) {
      expected[BigramFilter::slot(BigramFilter::fold(static_cast<unsigned char>(text[i - 1])),
                                  BigramFilter::fold(static_cast<unsigned char>(text[i])))] = true;
    }
    for (unsigned slot = 0; slot < BigramFilter::kBits; ++slot) {
      ASSERT_EQ(pairs.has(slot), expected[slot]) << "round " << round << " slot " << slot;
    }
  }
}

TEST(BigramFilter, LetterCaseIsFoldedOnBothSides) {
  BigramFilter pairs;
  pairs.add("https://Ads.Example.com/Banner", /*lowered=*/false);
  EXPECT_TRUE(pairs.may_contain("ads.example"));
  EXPECT_TRUE(pairs.may_contain("/BANNER"));
  EXPECT_TRUE(pairs.may_contain("/bAnNeR"));
}

TEST(BigramFilter, PatternsWithAMissingPairAreRejected) {
  BigramFilter pairs;
  pairs.add("https://cdn.example.com/static/app.js", /*lowered=*/true);
  EXPECT_FALSE(pairs.may_contain("/pagead/"));
  EXPECT_FALSE(pairs.may_contain("doubleclick"));
  EXPECT_FALSE(pairs.may_contain("zq"));
  // Too short to have a pair: never rejected.
  EXPECT_TRUE(pairs.may_contain("z"));
  EXPECT_TRUE(pairs.may_contain(""));
  // Nothing added: only the pair-less texts are possible.
  EXPECT_FALSE(BigramFilter().may_contain("ab"));
  EXPECT_TRUE(BigramFilter().may_contain("a"));
}

}  // namespace
}  // namespace tirn
