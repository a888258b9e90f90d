#include <gtest/gtest.h>

#include "app/screens/load_indicator_model.h"

namespace tirn::screens {
namespace {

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

}  // namespace
}  // namespace tirn::screens
