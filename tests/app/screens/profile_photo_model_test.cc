/*
 * Checks the plain rules behind the profile picture: the size a photo is stored at, the initial
 * that can stand in for it, which of photo, initial or provider mark is shown, and which of
 * several overlapping picks may land. The sizes and initials are tables run row by row, with the
 * row's label in any failure message. LatestPick alone carries state from call to call, so the
 * order of calls in its test matters.
 */
#include "app/screens/profile_photo_model.h"

#include <gtest/gtest.h>

namespace tirn::screens {
namespace {

// The factor is 512 divided by the longer side, at most 1: 4000 x 3000 shrinks by 0.128 to 512 x
// 384, while 300 x 200 stays. A strip of 10000 x 10 scales to 512 x 0.512, and the short side must
// still come out as 1, or the image would have no area.
TEST(AvatarTargetSize, ScalesTheLongestSideDownTo512AndNeverUp) {
  struct Case {
    const char* label;
    double width, height;
    std::optional<AvatarSize> expected;
  } cases[] = {
      {"landscape photo", 4000, 3000, AvatarSize{512, 384}},
      {"portrait photo", 3000, 4000, AvatarSize{384, 512}},
      {"small photo kept", 300, 200, AvatarSize{300, 200}},
      {"exactly the limit", 512, 512, AvatarSize{512, 512}},
      {"thin strip: the short side is raised to one point", 10000, 10, AvatarSize{512, 1}},
      {"tall strip", 10, 10000, AvatarSize{1, 512}},
      {"no area: nothing to store", 0, 0, std::nullopt},
      {"no width", 0, 300, std::nullopt},
      {"negative", -5, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(avatarTargetSize(c.width, c.height), c.expected);
  }
}

// A character here is what a reader sees as one, not a byte or a code point: the family is three
// emoji held together by joiners and a flag is two code points, so cutting after the first would
// break them. Upper-casing may also lengthen the text, as with the sharp s.
TEST(AvatarInitial, FirstWholeCharacterOfTheTrimmedNameUpperCased) {
  struct Case {
    const char* label;
    const char* name;
    const char* initial;
  } cases[] = {
      {"spaces around a word", "  ann ", "A"},
      {"spaces only", "   ", ""},
      {"line breaks and tabs", "\n\t ", ""},
      {"empty", "", ""},
      {"sharp s becomes two letters", "ßen", "SS"},
      {"emoji", "😀 Sam", "😀"},
      {"family emoji sequence", "👨‍👩‍👧 home", "👨‍👩‍👧"},
      {"flag", "🇩🇪 Berlin", "🇩🇪"},
      {"skin tone modifier", "👍🏽 ok", "👍🏽"},
      {"combining accent stays with its letter", "e\xCC\x81mile", "E\xCC\x81"},
      {"Greek", "ωmega", "Ω"},
      {"no-break space is trimmed", "\xC2\xA0zoe", "Z"},
      {"digit", "7eleven", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(avatarInitial(c.name), c.initial);
  }
}

TEST(Avatar, ContentAndOutline) {
  EXPECT_EQ(avatarContent(true, "Ann"), AvatarContent::kPhoto);
  EXPECT_EQ(avatarContent(true, ""), AvatarContent::kPhoto);
  EXPECT_EQ(avatarContent(false, "  ann "), AvatarContent::kMonogram);
  EXPECT_EQ(avatarContent(false, "  "), AvatarContent::kProviderMark);
  EXPECT_EQ(avatarContent(false, ""), AvatarContent::kProviderMark);
  // The expected widths fit five percent of the size with a floor of 1.6: 72 gives 3.6, 20 would
  // give 1.0 and is raised, and 32 meets the floor exactly.
  EXPECT_DOUBLE_EQ(avatarOutlineWidth(72), 3.6);
  EXPECT_DOUBLE_EQ(avatarOutlineWidth(20), 1.6);
  EXPECT_DOUBLE_EQ(avatarOutlineWidth(32), 1.6);
}

TEST(LatestPick, OnlyTheNewestPickOrRemovalLands) {
  LatestPick picks;
  // Each begin() makes its own ticket the current one and so outdates the tickets before it.
  // Finishing order plays no part.
  auto slow = picks.begin();
  auto fast = picks.begin();
  // The second pick finishes first and lands; the first, finishing later, is stale.
  EXPECT_TRUE(picks.isCurrent(fast));
  EXPECT_FALSE(picks.isCurrent(slow));
  // A removal after a pick makes the pick still loading stale too.
  auto pending = picks.begin();
  picks.begin();  // Remove
  EXPECT_FALSE(picks.isCurrent(pending));
}

}  // namespace
}  // namespace tirn::screens
