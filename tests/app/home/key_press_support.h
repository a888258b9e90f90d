// Real key presses for display tests: the X server (Xvfb) sends the event
// through its test extension, so it reaches GTK as a user's key press does.
// Needs xdotool (tools/install-deps.sh) and GTK's X11 backend.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tirn::testing {

// Focuses `window` and presses `key` (an X key name such as "Escape").
// False, with a test failure saying why, when it could not be sent.
bool pressKey(GtkWindow* window, const std::string& key);

}  // namespace tirn::testing
