/*
 * Picks an icon name for a symbol in three steps: the bundled icon, then the Adwaita table below,
 * then the general mapping of iconNameForSymbol().
 */
#include "app/screens/symbol_icons.h"

#include <map>

#include "app/runtime/system_symbols.h"

namespace tirn::screens {

std::string symbolIconName(const std::string& symbol) {
  if (runtime::hasBundledSymbol(symbol)) return runtime::bundledIconName(symbol);
  // Adwaita names for the home screen's symbols the bundle does not hold.
  static const std::map<std::string, std::string> names = {
      {"shield.lefthalf.filled", "security-high-symbolic"},
      {"square.grid.2x2.fill", "view-app-grid-symbolic"},
      {"plus.circle.fill", "list-add-symbolic"},
      {"plus.app.fill", "list-add-symbolic"},
      {"arrow.down.app.fill", "folder-download-symbolic"},
      {"xmark.circle.fill", "window-close-symbolic"},
      {"checkmark.seal.fill", "emblem-ok-symbolic"},
      {"person.crop.circle.badge.checkmark", "avatar-default-symbolic"},
      {"lock.shield.fill", "changes-prevent-symbolic"},
      {"arrow.triangle.2.circlepath.circle.fill", "view-refresh-symbolic"},
  };
  // When the bundle lacks it, "plus.circle.fill" gives "list-add-symbolic", as does
  // "plus.app.fill"; a name in neither the bundle nor the table goes to the general mapping.
  auto it = names.find(symbol);
  return it == names.end() ? runtime::iconNameForSymbol(symbol) : it->second;
}

}  // namespace tirn::screens
