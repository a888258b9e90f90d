/*
 * Supplies the fallback poster list, built on the first call and kept until the program ends, so
 * callers may hold on to the reference it returns.
 */
#include "app/home/home_config.h"

namespace tirn::home {

const std::vector<HomePoster>& defaultPosters() {
  static const std::vector<HomePoster> posters = {HomePoster{
      .id = "poster_default_1",
      .title = "TAVIX Super App",
      .subtitle = "Explore, Install & Stream Ad-Free in One Place",
      .imageUrl = "",
      .showButton = true,
      .buttonText = "Get Started \u2192",
      .buttonSize = "medium",
      .buttonPlace = "bottom_left",
      .buttonLink = "tirn://open/browser",
      .sortOrder = 0,
  }};
  return posters;
}

}  // namespace tirn::home
