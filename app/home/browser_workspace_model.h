// The private browser's fixed parts, free of widgets: the quick sites and
// the desktop button's symbol. Its operations are the home model's
// (launchBrowserQuery, browserBack, showBrowserSearchHome).
#pragma once

#include <string>
#include <vector>

namespace tirn::home {

struct BrowserQuickSite {
  std::string name;
  std::string address;
  std::string symbol;
  std::string color;  // a system colour name
};

const std::vector<BrowserQuickSite>& browserQuickSites();

// The desktop button shows the mode in force.
inline const char* browserDesktopButtonSymbol(bool isDesktopMode) {
  return isDesktopMode ? "desktopcomputer" : "iphone";
}

}  // namespace tirn::home
