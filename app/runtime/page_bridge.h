// The page bridge of a platform web view: the bootstrap script and the
// channel through which it reports to the application.
//
// The bootstrap script (joined at build time from the files listed in
// page_script/bootstrap.parts) runs at document start in every frame, in
// the page's own script world, where the
// application's media scripts call its `window.__tirn*` functions. It never
// posts to a handler itself: the "tavixBridge" handler exists only in an
// isolated script world, "tirn-page-bridge", in which the reporter script
// (joined from page_script/reporter.parts) runs in the top frame alone. The
// two scripts meet before any page script runs, so messages reach the
// application only from the top frame and only as the bootstrap sent them;
// page scripts and embedded frames have nothing to post to. A message
// crosses as the JSON text the bootstrap wrote, which is parsed once, here,
// and handed to the handler as a value.
//
// Main thread only.
#pragma once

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

// Hands one message body of the reporter to `handler`: the body is the text
// the bootstrap wrote, parsed here; any other body is ignored.
void deliverPageReport(const WeakTavixScriptHandler& handler, const nlohmann::json& body);

// Adds the bootstrap script, the reporter and `handler` to `manager`, which
// then owns the handler (whose collaborators must outlive the manager).
// Call once per manager, before the view loads; false when a "tavixBridge"
// handler of the bridge world was already registered on it (nothing is
// added then).
bool installPageBridge(WebKitUserContentManager* manager, WeakTavixScriptHandler handler);

}  // namespace tirn::runtime
