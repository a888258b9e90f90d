/*
 * Tests display rules that need no widgets: how the load indicator looks at a given progress, how
 * the poster carousel pages, and how a poster's record becomes a card layout. The indicator and
 * the card are pure functions checked with tables. The carousel keeps an index and a timer, and
 * the test drives it with a fake scheduler whose time moves only on advance(), so many seconds of
 * paging take no real waiting.
 */
#include <gtest/gtest.h>

#include "app/screens/load_indicator_model.h"
#include "app/screens/poster_carousel_model.h"
#include "tests/app/screens/fake_scheduler_support.h"

namespace tirn::screens {
namespace {

using std::chrono::milliseconds;

// The rows sit on both sides of the limits: 0.01 still shows nothing and 0.011 does, 0.98 shows
// the bar and 0.99 no longer does. A bar that has just appeared is drawn at 0.08 at least, so
// 0.011 becomes 0.08 while 0.3 stays as it is. The capsule goes earlier than the bar, somewhere
// after 0.3 and by 0.55.
TEST(LoadIndicatorTest, BarAndCapsuleByProgress) {
  struct Case {
    double progress;
    bool bar, capsule;
    double fraction;
  };
  for (const Case& c : std::vector<Case>{{0, false, false, 0},
                                         {0.01, false, false, 0},
                                         {0.011, true, true, 0.08},
                                         {0.3, true, true, 0.3},
                                         {0.55, true, false, 0.55},
                                         {0.98, true, false, 0.98},
                                         {0.99, false, false, 0},
                                         {1, false, false, 0}}) {
    SCOPED_TRACE(c.progress);
    LoadIndicatorLook look = loadIndicatorLook(c.progress);
    EXPECT_EQ(look.barVisible, c.bar);
    EXPECT_EQ(look.capsuleVisible, c.capsule);
    EXPECT_DOUBLE_EQ(look.barFraction, c.fraction);
  }
  EXPECT_EQ(openingText("Reddit"), "Opening Reddit...");
  EXPECT_EQ(openingText(""), "Opening ...");
}

// The ids are p0, p1 and so on, so the posters of one list differ. A count of zero gives an empty
// list.
std::vector<services::AdminPoster> posters(int count) {
  std::vector<services::AdminPoster> list;
  for (int i = 0; i < count; ++i) list.push_back({.id = "p" + std::to_string(i), .title = "Poster"});
  return list;
}

TEST(PosterCarouselTest, PagesEveryFiveSecondsWhileShown) {
  testing::FakeScheduler clock;
  PosterCarouselModel carousel(clock);
  carousel.setPosters(posters(3));
  carousel.start();
  std::vector<std::size_t> pages;
  for (int i = 0; i < 3; ++i) {
    clock.advance(milliseconds(5000));
    pages.push_back(carousel.currentIndex());
  }
  // Starting from page 0, three periods lead to 1, 2 and, past the last of three, back to 0.
  EXPECT_EQ(pages, (std::vector<std::size_t>{1, 2, 0}));
  carousel.select(2);  // a swipe; the timer goes on from there
  clock.advance(milliseconds(5000));
  EXPECT_EQ(carousel.currentIndex(), 0u);
  carousel.stop();
  // Four more periods pass without a page turn. The check on pending() adds that stop() took the
  // timer out of the scheduler, instead of leaving one that fires and does nothing.
  clock.advance(milliseconds(20000));
  EXPECT_EQ(carousel.currentIndex(), 0u);
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(PosterCarouselTest, OnePosterAndTheDefaultsAndTheClamp) {
  testing::FakeScheduler clock;
  PosterCarouselModel carousel(clock);
  // An empty list is replaced by one built-in poster, so there is a card to show even with nothing
  // configured. With a single page there are no dots, and three periods leave the index at 0.
  carousel.setPosters({});
  ASSERT_EQ(carousel.displayed().size(), 1u);
  EXPECT_EQ(carousel.displayed()[0].id, "poster_default_1");
  EXPECT_FALSE(carousel.showsDots());
  carousel.start();
  clock.advance(milliseconds(15000));
  EXPECT_EQ(carousel.currentIndex(), 0u);

  carousel.setPosters(posters(4));
  EXPECT_TRUE(carousel.showsDots());
  carousel.select(3);
  // Index 3 does not exist in a list of two, so it moves to the last page, 1. This has to happen
  // inside setPosters, because a view may read currentIndex() before the next timer tick.
  carousel.setPosters(posters(2));  // shorter list: back in range at once
  EXPECT_EQ(carousel.currentIndex(), 1u);
  carousel.setPosters({});
  EXPECT_EQ(carousel.currentIndex(), 0u);
  // The list is empty again and one default poster is displayed, so 9 is brought back to 0, the
  // only valid index.
  carousel.select(9);
  EXPECT_EQ(carousel.currentIndex(), 0u);
}

// Size names choose text size and paddings together: small is 11, 10 and 6, the default 12, 14 and
// 8, large 14, 20 and 11. Place names match by exact case, so "Bottom_Center" falls back to bottom
// leading. Cards with that alignment keep 110 free after the text and the others 16.
TEST(PosterCardTest, LayoutByPoster) {
  struct Case {
    const char* name;
    services::AdminPoster poster;
    PosterAlignment alignment;
    int textSize, hPad, vPad, trailing;
    bool title, twoTone, subtitle, button, dim, loads;
  };
  const std::vector<Case> cases = {
      {"defaults", {.title = "TAVIX Super App", .showButton = true, .buttonText = "Go"},
       PosterAlignment::kBottomLeading, 12, 14, 8, 110, true, true, false, true, false, false},
      {"top right large",
       {.title = "x", .imageUrl = "https://img.example/a.png", .showButton = true, .buttonText = "Go",
        .buttonSize = "large", .buttonPlace = "top_right"},
       PosterAlignment::kTopTrailing, 14, 20, 11, 16, true, false, false, true, true, true},
      {"letter case differs", {.title = "tavix super app", .buttonSize = "small", .buttonPlace = "Bottom_Center"},
       PosterAlignment::kBottomLeading, 11, 10, 6, 110, true, false, false, false, false, false},
      {"centre, http picture", {.subtitle = "s", .imageUrl = "http://img.example/a.png", .buttonPlace = "bottom_center"},
       PosterAlignment::kBottomCenter, 12, 14, 8, 16, false, false, true, false, true, true},
      {"right, refused picture scheme", {.imageUrl = "file:///etc/passwd", .showButton = true, .buttonPlace = "bottom_right"},
       PosterAlignment::kBottomTrailing, 12, 14, 8, 16, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosterCardLayout layout = posterCardLayout(c.poster);
    EXPECT_EQ(layout.alignment, c.alignment);
    EXPECT_EQ(layout.buttonTextSize, c.textSize);
    EXPECT_EQ(layout.buttonHorizontalPadding, c.hPad);
    EXPECT_EQ(layout.buttonVerticalPadding, c.vPad);
    EXPECT_EQ(layout.textTrailingPadding, c.trailing);
    EXPECT_EQ(layout.showsTitle, c.title);
    // Two tones are for the exact title "TAVIX Super App"; the lower-case spelling shows a title
    // in one tone.
    EXPECT_EQ(layout.twoToneTitle, c.twoTone);
    EXPECT_EQ(layout.showsSubtitle, c.subtitle);
    EXPECT_EQ(layout.showsButton, c.button);
    // Having an address and loading it are separate answers. The file: row has an address and is
    // still not loaded, whereas http and https addresses are.
    EXPECT_EQ(layout.hasImageAddress, c.dim);
    EXPECT_EQ(layout.loadsImage, c.loads);
  }
}

}  // namespace
}  // namespace tirn::screens
