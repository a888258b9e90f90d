/*
 * Holds the table of quick sites for the browser's start page, built on first use and then shared
 * by reference.
 */
#include "app/home/browser_workspace_model.h"

namespace tirn::home {

const std::vector<BrowserQuickSite>& browserQuickSites() {
  // The order here is the order in the grid, and each lowercased name serves as the icon id.
  static const std::vector<BrowserQuickSite> sites = {
      {"Wikipedia", "https://en.m.wikipedia.org/", "book.fill", "cyan"},
      {"YouTube", "https://m.youtube.com/", "play.rectangle.fill", "red"},
      {"Instagram", "https://www.instagram.com/", "camera.fill", "pink"},
      {"X", "https://x.com/", "bubble.left.fill", "blue"},
      {"Reddit", "https://www.reddit.com/", "text.bubble.fill", "orange"},
      {"Telegram", "https://web.telegram.org/k/", "paperplane.fill", "cyan"},
  };
  return sites;
}

}  // namespace tirn::home
