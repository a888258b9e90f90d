/*
 * Starts other applications through GIO, either the default handler for an address, with an
 * asynchronous result, or the first desktop settings entry that is installed, with none.
 */
#include "platform/uri_launcher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

#include "platform/gobject_ptr.h"
#include "platform/main_queue.h"

namespace tirn::platform {

void openUriInDefaultHandler(const std::string& uri, UriLaunched done) {
  auto* callback = new UriLaunched(std::move(done));
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Takes back the callback allocated before the launch and frees it after this one result.
        // An empty callback is allowed, and the result is then dropped.
        std::unique_ptr<UriLaunched> callback(static_cast<UriLaunched*>(data));
        GErrorPtr error;
        bool launched = g_app_info_launch_default_for_uri_finish(result, error.out());
        if (*callback) (*callback)(launched, error.message());
      },
      callback);
}

UriLauncher defaultUriLauncher() {
  return [](const std::string& uri, UriLaunched done) { openUriInDefaultHandler(uri, std::move(done)); };
}

void openSystemNetworkSettings() {
  // The panel's own entry first, then the settings application itself.
  for (const char* id : {"gnome-network-panel.desktop", "org.gnome.Settings.desktop", "systemsettings.desktop"}) {
    GObjectPtr<GDesktopAppInfo> info = GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(id));
    // Null means this entry is not installed, so the next is tried. The first one found ends the
    // search, whether or not its launch succeeds.
    if (!info) continue;
    g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, nullptr);
    return;
  }
}

}  // namespace tirn::platform
