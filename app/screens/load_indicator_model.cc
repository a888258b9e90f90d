/*
 * Works out the overlay's look from one progress value: the bar follows progressBarFill(), while
 * the capsule has its own narrower range.
 */
#include "app/screens/load_indicator_model.h"

#include "app/runtime/localized.h"
#include "app/runtime/web_load_progress_bar.h"

namespace tirn::screens {

LoadIndicatorLook loadIndicatorLook(double progress) {
  LoadIndicatorLook look;
  std::optional<double> fill = runtime::progressBarFill(progress);
  look.barVisible = fill.has_value();
  look.barFraction = fill.value_or(0);
  // Both ends are excluded: 0.3 shows the capsule, 0.01 and 0.55 do not.
  look.capsuleVisible = progress > 0.01 && progress < 0.55;
  return look;
}

std::string openingText(const std::string& platformName) { return trFormat("Opening %s...", {platformName}); }

}  // namespace tirn::screens
