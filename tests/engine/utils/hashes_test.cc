#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/utils/fxhash.h"
#include "engine/utils/seahash.h"

namespace tirn {
namespace {

TEST(SeaHash, PublishedVectors) {
  EXPECT_EQ(seahash("foobar"), 5348458858952426560ULL);
  EXPECT_EQ(seahash("bar"), 15650573571726980301ULL);
  EXPECT_EQ(seahash("to be or not to be"), 1988685042348123509ULL);
}

TEST(SeaHash, LengthTakesPart) {
  // Zero padding of the last word must not make "a" and "a\0" collide.
  EXPECT_NE(seahash(std::string("a", 1)), seahash(std::string("a\0", 2)));
  EXPECT_NE(seahash(""), seahash(std::string(1, '\0')));
}

// The published algorithm written out byte by byte: each 8-byte word, the
// last one zero-padded, into the next of four lanes.
std::uint64_t seahash_reference(std::string_view text) {
  constexpr std::uint64_t kPrime = 0x6eed0e9da4d94a4fULL;
  const auto diffuse = [](std::uint64_t x) {
    x *= kPrime;
    x ^= (x >> 32) >> (x >> 60);
    return x * kPrime;
  };
  std::uint64_t state[4] = {0x16f11fe89b0d677cULL, 0xb480a793d8e6c86cULL,
                            0x6fe2e5aaf078ebc9ULL, 0x14f994a4c5259381ULL};
  for (std::size_t offset = 0, lane = 0; offset < text.size(); offset += 8, lane = (lane + 1) % 4) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && offset + i < text.size(); ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(text[offset + i])} << (8 * i);
    }
    state[lane] = diffuse(state[lane] ^ word);
  }
  return diffuse(state[0] ^ state[1] ^ state[2] ^ state[3] ^ text.size());
}

TEST(SeaHash, EveryLengthAndAlignmentMatchesTheByteWiseForm) {
  // Word loads, the tail's overlapping loads and the lane order are where a
  // faster form can go wrong; high bytes catch sign extension.
  std::string pool;
  for (int i = 0; i < 200; ++i) pool.push_back(static_cast<char>((i * 167 + 13) & 0xFF));
  for (std::size_t start = 0; start < 8; ++start) {
    for (std::size_t length = 0; length <= 100; ++length) {
      const std::string_view text = std::string_view(pool).substr(start, length);
      EXPECT_EQ(seahash(text), seahash_reference(text)) << "start " << start << " length " << length;
    }
  }
}

TEST(SeaHash, WordFormOfShortTextsMatches) {
  std::string pool;
  for (int i = 0; i < 64; ++i) pool.push_back(static_cast<char>((i * 89 + 7) & 0xFF));
  for (std::size_t start = 0; start + 8 <= pool.size(); ++start) {
    for (std::size_t length = 1; length <= 8; ++length) {
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < length; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(pool[start + i])} << (8 * i);
      }
      const std::string_view text = std::string_view(pool).substr(start, length);
      EXPECT_EQ(seahash_word(word, length), seahash(text)) << "start " << start << " length " << length;
    }
  }
}

TEST(FxHash, DeterministicAndSensitiveToEveryByte) {
  const std::string base(40, 'x');
  const std::uint64_t reference = fxhash_str(base);
  EXPECT_EQ(reference, fxhash_str(std::string(40, 'x')));
  for (std::size_t i = 0; i < base.size(); ++i) {
    std::string changed = base;
    changed[i] = 'y';
    EXPECT_NE(fxhash_str(changed), reference) << "byte " << i;
  }
  // Each length class of the block digest: 1-3, 4-7, 8-16, >16.
  for (std::size_t n : {1, 3, 4, 7, 8, 16, 17, 33}) {
    EXPECT_NE(FxHasher::hash_bytes(std::string(n, 'a')),
              FxHasher::hash_bytes(std::string(n, 'b'))) << n;
  }
}

TEST(FxHash, TextFeedDiffersFromStringKey) {
  FxHasher text;
  text.write_text("abc");
  EXPECT_NE(text.finish(), fxhash_str("abc"));
}

}  // namespace
}  // namespace tirn
