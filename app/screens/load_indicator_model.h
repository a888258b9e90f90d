// What the load indicator overlay shows for a load progress: the thin bar
// at the top edge while a load runs, and the "Opening ..." capsule during
// its first part.
#pragma once

#include <string>

namespace tirn::screens {

struct LoadIndicatorLook {
  bool barVisible = false;
  double barFraction = 0;  // of the width, 0.08 to 1 while visible
  bool capsuleVisible = false;
};

LoadIndicatorLook loadIndicatorLook(double progress);
// "Opening <name>..."
std::string openingText(const std::string& platformName);

}  // namespace tirn::screens
