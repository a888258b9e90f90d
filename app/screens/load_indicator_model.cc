#include "app/screens/load_indicator_model.h"

#include <algorithm>

#include "app/runtime/localized.h"

namespace tirn::screens {

LoadIndicatorLook loadIndicatorLook(double progress) {
  LoadIndicatorLook look;
  look.barVisible = progress > 0.01 && progress < 0.99;
  if (look.barVisible) look.barFraction = std::clamp(progress, 0.08, 1.0);
  look.capsuleVisible = progress > 0.01 && progress < 0.55;
  return look;
}

std::string openingText(const std::string& platformName) { return trFormat("Opening %s...", {platformName}); }

}  // namespace tirn::screens
