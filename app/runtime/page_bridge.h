// The page bridge of a platform web view: the bootstrap script and the
// channel through which it reports to the application.
//
// The bootstrap script (joined at build time from the files listed in
// page_script/bootstrap.parts) runs at document start in every frame, in
// the page's own script world, where the
// application's media scripts call its `window.__tirn*` functions. It never
// posts to a handler itself: the "tavixBridge" handler exists only in an
// isolated script world, "tirn-page-bridge", in which the reporter script
// (joined from page_script/reporter.parts) runs in every frame. The two
// scripts of a frame meet before any page script runs, so messages reach
// the application only as a bootstrap sent them; page scripts have nothing
// to post to. Frames below the top pass on one kind of message only, the
// report of a window.open that got no window, so media state and the
// minimize gesture come from the top frame alone. A message crosses as the
// JSON text the bootstrap wrote, which is parsed once, here, and handed to
// the handler as a value, or, for a refused window, to the receiver of the
// view's coordinator.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/runtime/tavix_script_handler.h"
#include "platform/web_view.h"

namespace tirn::runtime {

// The script message handler's name, as pages address it.
inline constexpr char kTavixBridgeHandlerName[] = "tavixBridge";
// The isolated script world of the reporter and the handler.
inline constexpr char kPageBridgeWorldName[] = "tirn-page-bridge";

// The bootstrap script: its parts joined in order, byte for byte.
std::string_view pageBootstrapScript();
// The reporter script: its parts joined in order, byte for byte.
std::string_view pageBridgeReporterScript();

// Where the pages of the views that share `manager` (a platform's view and
// the windows it opened) report a window.open that got no window, with the
// address asked for. The views' coordinator sets it when it binds them; a
// later one replaces it. No receiver: such reports go nowhere.
using RefusedPopupReceiver = std::function<void(const std::string& url)>;
void setRefusedPopupReceiver(WebKitUserContentManager* manager, RefusedPopupReceiver receiver);

// Hands one message body of the reporter on `manager` on: the body is the
// text the bootstrap wrote, parsed here; a refused window goes to the
// manager's refused-popup receiver, every other message to `handler`, and
// any other body is ignored.
void deliverPageReport(WebKitUserContentManager* manager, const WeakTavixScriptHandler& handler,
                       const nlohmann::json& body);

// Adds the bootstrap script, the reporter and `handler` to `manager`, which
// then owns the handler (whose collaborators must outlive the manager).
// Call once per manager, before the view loads; false when a "tavixBridge"
// handler of the bridge world was already registered on it (nothing is
// added then).
bool installPageBridge(WebKitUserContentManager* manager, WeakTavixScriptHandler handler);

}  // namespace tirn::runtime
