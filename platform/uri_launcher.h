// Opening addresses in other applications: the default handler of the
// address's scheme (for http, the user's browser) through GIO's default
// application lookup, and the desktop's settings panel.
// Main thread only; results arrive on the main loop.
#pragma once

#include <functional>
#include <string>

namespace tirn::platform {

// Asks the default handler of `uri`'s scheme to open it. `done` runs once,
// on the main loop, with true when the handler was actually started and
// false when none is set or it could not be launched (`error` then says
// why).
using UriLaunched = std::function<void(bool launched, const std::string& error)>;
void openUriInDefaultHandler(const std::string& uri, UriLaunched done);

// A launcher as a value, so callers can be handed a fake in tests.
using UriLauncher = std::function<void(const std::string& uri, UriLaunched done)>;
UriLauncher defaultUriLauncher();

// Opens the desktop's network settings (GNOME Settings or the nearest
// panel installed); nothing when none is installed. No result.
void openSystemNetworkSettings();

}  // namespace tirn::platform
