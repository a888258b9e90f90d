// System symbol names (the keys the catalog and the screens use) to icon
// names of the theme.
#pragma once

#include <string>

namespace tirn::screens {

std::string symbolIconName(const std::string& symbol);

}  // namespace tirn::screens
