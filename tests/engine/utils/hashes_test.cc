#include <gtest/gtest.h>

#include <string>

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
  FxHasher key;
  key.write_str("abc");
  EXPECT_NE(text.finish(), key.finish());
}

}  // namespace
}  // namespace tirn
