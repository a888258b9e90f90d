/*
 * Pins down which runs of a text the tokenizer turns into hashes, and that its block scan and its
 * bytewise form agree. Expected tokens are written as plain text and hashed with seahash, since
 * the tokenizer pushes hashes. One test walks a table, one compares both forms on random texts,
 * and the last fills buffers to their limits.
 */
#include "engine/utils/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/utils/seahash.h"

namespace tirn::utils {
namespace {

std::vector<std::uint64_t> tokens_of(std::string_view text, bool skip_first = false,
                                     bool skip_last = false) {
  TokenBuffer buffer;
  fast_tokenizer_no_regex(text, {.first = skip_first, .last = skip_last}, buffer);
  return std::vector<std::uint64_t>(buffer.begin(), buffer.end());
}

// Keeps the order of the texts, so a comparison also fails when the right tokens come in the wrong
// order.
std::vector<std::uint64_t> seahashes(std::vector<std::string> texts) {
  std::vector<std::uint64_t> out;
  for (const std::string& text : texts) out.push_back(seahash(text));
  return out;
}

TEST(FastTokenizer, Table) {
  struct Case {
    const char* label;
    std::string text;
    bool skip_first, skip_last;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"address", "https://cdn.example.com/ads/banner.js", false, false,
       {"https", "cdn", "example", "com", "ads", "banner", "js"}},
      {"separators", "ab%cd_ef-gh.ij", false, false, {"ab", "cd", "ef", "gh", "ij"}},
      {"single characters", "/a/b/cd", false, false, {"cd"}},
      {"star before", "x/*ads/", false, false, {}},
      {"star after", "x/ads*", false, false, {}},
      {"star at end", "/ads*", false, false, {}},
      {"star before final run", "/*ads", false, false, {}},
      {"star two separators back", "*/ads/", false, false, {"ads"}},
      {"skip first", "ads/banner/", true, false, {"banner"}},
      {"skip first later run", "/ads/banner/", true, false, {"ads", "banner"}},
      {"skip first not at end", "ads", true, false, {"ads"}},
      {"skip last", "/ads/banner", false, true, {"ads"}},
      {"skip both", "ads", true, true, {}},
      {"letter of two bytes", "/\xC3\xA9/", false, false, {"\xC3\xA9"}},
      {"non-ascii word", "/b\xC3\xBC" "cher/", false, false, {"b\xC3\xBC" "cher"}},
      {"arabic-indic digits", "x\xD9\xA1\xD9\xA2", false, false, {"x\xD9\xA1\xD9\xA2"}},
      {"superscript two is a number", "a\xC2\xB2", false, false, {"a\xC2\xB2"}},
      {"no-break space separates", "ab\xC2\xA0" "cd", false, false, {"ab", "cd"}},
      {"invalid utf-8 separates", "ab\xFF" "cd\xC3", false, false, {"ab", "cd"}},
      {"invalid byte after a star clears it", "*\xFF" "ads/", false, false, {"ads"}},
      {"truncated sequence inside a run", "ab\xE2\x82" "cd/", false, false, {"ab", "cd"}},
      {"non-ascii separator, then a star", "ab\xC2\xA0*cd/", false, false, {"ab"}},
      {"run of one non-ascii letter", "/\xC3\xA9/b\xC3\xA9", false, false, {"\xC3\xA9", "b\xC3\xA9"}},
      {"empty", "", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tokens_of(c.text, c.skip_first, c.skip_last), seahashes(c.tokens));
  }
}

TEST(FastTokenizer, BlockScanAgreesWithTheBytewiseForm) {
  // ASCII texts go through 64-byte masks: runs across block edges, stars
  // next to runs on either side of an edge, runs reaching the end, both
  // flags, a buffer that fills up part way, and non-ASCII bytes in a later
  // block (which send the whole text the bytewise way) are where it could
  // part from the bytewise form.
  const std::string alphabet[] = {"a", "Z", "7", "/", "*", ".", "-", "%", "\xC3\xA9", "\xFF", "\xC2\xA0"};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    const bool ascii_only = round % 4 != 0;
    const std::size_t symbols = ascii_only ? 8 : 11;
    std::string text;
    const std::size_t length = random() % 300;
    const unsigned run_bias = random() % 4;  // longer runs in some rounds
    while (text.size() < length) {
      // Picks past the symbols in use fall back to a letter or digit. With 8 symbols and a
      // run_bias of 3, 6 of 11 picks extend a run instead of 3 of 8.
      const std::size_t pick = random() % (symbols + run_bias);
      text += alphabet[pick < symbols ? pick : random() % 3];
    }
    const bool skip_first = random() % 2 == 0;
    const bool skip_last = random() % 2 == 0;
    TokenBuffer fast;
    TokenBuffer bytewise;
    // About a third of the rounds start with 240 to 259 entries, so that the token limit can be
    // reached in the middle of the text; the others start with 0 to 3.
    const std::size_t prefilled = random() % 3 == 0 ? 240 + random() % 20 : random() % 4;
    for (std::size_t i = 0; i < prefilled; ++i) {
      fast.push(i);
      bytewise.push(i);
    }
    fast_tokenizer_no_regex(text, {.first = skip_first, .last = skip_last}, fast);
    fast_tokenizer_no_regex_bytewise(text, {.first = skip_first, .last = skip_last}, bytewise);
    ASSERT_TRUE(std::equal(fast.begin(), fast.end(), bytewise.begin(), bytewise.end()))
        << "round " << round << " text \"" << text << "\" skip_first " << skip_first
        << " skip_last " << skip_last << " prefilled " << prefilled;
  }
}

TEST(FastTokenizer, StopsAtTheTokenLimit) {
  std::string text;
  // Each piece is at least two bytes long, so none is dropped as too short and token i is the hash
  // of t followed by i.
  for (int i = 0; i < 400; ++i) text += "t" + std::to_string(i) + "/";
  TokenBuffer buffer;
  fast_tokenizer_no_regex(text, {}, buffer);
  ASSERT_EQ(buffer.size(), TokenBuffer::kTokenLimit);
  EXPECT_EQ(buffer[254], seahash("t254"));

  // A buffer that already holds entries stops at the same limit.
  TokenBuffer partly_full;
  for (int i = 0; i < 250; ++i) partly_full.push(1);
  fast_tokenizer_no_regex(text, {}, partly_full);
  EXPECT_EQ(partly_full.size(), TokenBuffer::kTokenLimit);

  // A copy holds the same entries, however the original was filled.
  TokenBuffer copy = partly_full;
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), partly_full.begin(), partly_full.end()));
  TokenBuffer assigned;
  // An entry of its own shows that assignment replaces what the buffer held.
  assigned.push(7);
  assigned = buffer;
  EXPECT_TRUE(std::equal(assigned.begin(), assigned.end(), buffer.begin(), buffer.end()));

  // Pushing beyond the capacity is ignored rather than written out of bounds.
  TokenBuffer full;
  for (std::size_t i = 0; i < TokenBuffer::kCapacity + 10; ++i) full.push(i);
  EXPECT_EQ(full.size(), TokenBuffer::kCapacity);
}

}  // namespace
}  // namespace tirn::utils
