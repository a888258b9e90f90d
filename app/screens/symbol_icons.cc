#include "app/screens/symbol_icons.h"

#include <map>

namespace tirn::screens {

std::string symbolIconName(const std::string& symbol) {
  // Adwaita names for the symbols the home screen shows.
  static const std::map<std::string, std::string> names = {
      {"magnifyingglass", "system-search-symbolic"},
      {"bell.fill", "preferences-system-notifications-symbolic"},
      {"shield.lefthalf.filled", "security-high-symbolic"},
      {"house.fill", "go-home-symbolic"},
      {"square.grid.2x2.fill", "view-app-grid-symbolic"},
      {"safari.fill", "web-browser-symbolic"},
      {"plus", "list-add-symbolic"},
      {"plus.circle.fill", "list-add-symbolic"},
      {"plus.app.fill", "list-add-symbolic"},
      {"arrow.down.app.fill", "folder-download-symbolic"},
      {"xmark.circle.fill", "window-close-symbolic"},
      {"checkmark.seal.fill", "emblem-ok-symbolic"},
      {"person.crop.circle.badge.checkmark", "avatar-default-symbolic"},
      {"lock.shield.fill", "changes-prevent-symbolic"},
      {"arrow.triangle.2.circlepath.circle.fill", "view-refresh-symbolic"},
  };
  auto it = names.find(symbol);
  return it == names.end() ? "application-x-addon-symbolic" : it->second;
}

}  // namespace tirn::screens
