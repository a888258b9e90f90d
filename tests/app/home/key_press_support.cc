/*
 * Hands the window's X id to an external xdotool process, which focuses that window and sends the
 * key, and turns each way this can fail into a test failure.
 */
#include "tests/app/home/key_press_support.h"

#include <gtest/gtest.h>

// Last: the X11 headers define macros (None, Bool, Status) others use.
#include <gdk/x11/gdkx.h>

namespace tirn::testing {

bool pressKey(GtkWindow* window, const std::string& key) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) {
    ADD_FAILURE() << "not an X11 window: real key presses need the X11 backend (Xvfb)";
    return false;
  }
  // --sync waits until the window has focus; timeout ends that wait after 20 seconds.
  std::string command = "timeout 20 xdotool windowfocus --sync " +
                        std::to_string(gdk_x11_surface_get_xid(surface)) + " key " + key;
  gchar* err = nullptr;
  gint status = -1;
  GError* error = nullptr;
  // Blocks without running the GTK main loop, so the caller must run it before the key is handled.
  bool ran = g_spawn_command_line_sync(command.c_str(), nullptr, &err, &status, &error);
  bool sent = ran && g_spawn_check_wait_status(status, nullptr);
  // Only a failed launch sets error; a nonzero exit leaves it null, so that branch reports stderr.
  if (!ran) ADD_FAILURE() << command << ": " << error->message << " (tools/install-deps.sh installs xdotool)";
  else if (!sent) ADD_FAILURE() << command << " failed: " << (err ? err : "");
  g_free(err);
  if (error) g_error_free(error);
  return sent;
}

}  // namespace tirn::testing
