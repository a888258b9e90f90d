// Installs Tirn's one application CSS theme (every screen's rules, from the
// tirn_home resource bundle) and the bundled symbol icons on the default
// display, once, and asks for libadwaita's dark style: the screens, their
// sheets and alerts are dark whatever the desktop prefers.
#pragma once

namespace tirn::home {

void installHomeTheme();

}  // namespace tirn::home
