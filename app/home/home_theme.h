// Installs Tirn's application CSS theme on the default display (once) and
// asks for libadwaita's dark style, as the home screen is dark.
#pragma once

namespace tirn::home {

void installHomeTheme();

}  // namespace tirn::home
