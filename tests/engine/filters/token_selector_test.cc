/*
 * Checks how the selector chooses one token out of a buffer, and the usage counts behind that
 * choice. Tests hash words into tokens, record usage under the shorter 32-bit key derived from
 * each hash, then compare the selected token or read the stored count through a probe. Some common
 * words begin with a very large seeded count, so they lose to ordinary tokens.
 */
#include "engine/filters/token_selector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/utils/seahash.h"

namespace tirn {
namespace testing {

// A key's count, read from the inside: absent when it was never used or
// seeded.
struct TokenSelectorProbe {
  static std::optional<std::uint64_t> count(const TokenSelector& selector, std::uint32_t key) {
    // Looks up with find, not operator[], so that reading a count doesn't create an entry for a
    // missing key.
    const auto it = selector.counts_.find(key);
    if (it == selector.counts_.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace testing

namespace {

utils::TokenBuffer tokens_of(std::initializer_list<std::string_view> words) {
  utils::TokenBuffer buffer;
  // An empty word stands for the token 0, which lets a case place zeros in the buffer.
  for (std::string_view word : words) buffer.push(word.empty() ? 0 : seahash(word));
  return buffer;
}

TEST(TokenSelector, PicksTheLeastUsedTokenEarliestOnTies) {
  TokenSelector selector;
  // After these calls "used" has count 1 and "twice" has count 2; "fresh" and "other" have none.
  selector.record_usage(TokenSelector::key_of(seahash("used")));
  selector.record_usage(TokenSelector::key_of(seahash("twice")));
  selector.record_usage(TokenSelector::key_of(seahash("twice")));
  struct Case {
    const char* label;
    std::initializer_list<std::string_view> tokens;
    std::string_view expected;  // empty: 0
  };
  // "cdn" and "ads" share a seed, so position decides between them, whereas "www" has a higher
  // seed and loses to "ads" despite coming first. "twice" wins from last place because its count
  // of 2 is far below either seed.
  const Case cases[] = {
      {"a never-used token at once", {"used", "fresh", "other"}, "fresh"},
      {"lower count", {"twice", "used"}, "used"},
      {"equal counts: the earlier", {"cdn", "ads"}, "cdn"},
      {"any ordinary token before a seed", {"com", "ads", "twice"}, "twice"},
      {"lower seed", {"www", "ads"}, "ads"},
      {"zeros are skipped", {"", "used"}, "used"},
      {"only zeros", {"", ""}, ""},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::uint64_t expected = c.expected.empty() ? 0 : seahash(c.expected);
    EXPECT_EQ(selector.select_least_used_token(tokens_of(c.tokens)), expected);
  }
}

TEST(TokenSelector, CountsStartAtOneOrAtTheSeed) {
  TokenSelector selector;
  const std::uint32_t fresh = TokenSelector::key_of(seahash("fresh"));
  EXPECT_FALSE(testing::TokenSelectorProbe::count(selector, fresh).has_value());
  selector.record_usage(fresh);
  // An empty optional never equals a number, so a missing entry fails this check too.
  EXPECT_EQ(testing::TokenSelectorProbe::count(selector, fresh), 1u);
  EXPECT_EQ(testing::TokenSelectorProbe::count(selector, TokenSelector::key_of(seahash("https"))), 0x7FFFFFFFFFFFFFFFu);
  EXPECT_EQ(testing::TokenSelectorProbe::count(selector, TokenSelector::key_of(seahash("googleapis"))), 0x3FFFFFFFFFFFFFFFu);
  selector.record_usage(TokenSelector::key_of(seahash("ads")));
  // One use adds one to the seed: 0x3FFFFFFFFFFFFFFF becomes 0x4000000000000000. Recording doesn't
  // restart a seeded word at 1.
  EXPECT_EQ(testing::TokenSelectorProbe::count(selector, TokenSelector::key_of(seahash("ads"))), 0x4000000000000000u);
}

}  // namespace
}  // namespace tirn
