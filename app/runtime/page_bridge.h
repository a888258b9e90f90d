// The page bridge of a platform web view: the bootstrap script and the
// channel through which it reports to the application.
//
// The bootstrap script (page_bootstrap.js, embedded unchanged) runs at
// document start in every frame, in the page's own script world, where the
// application's media scripts call its `window.__tirn*` functions. It never
// posts to a handler itself: the "tavixBridge" handler exists only in an
// isolated script world, "tirn-page-bridge", in which the reporter script
// (page_bridge_reporter.js) runs in the top frame alone. The two scripts meet
// before any page script runs, so messages reach the application only from
// the top frame and only as the bootstrap sent them; page scripts and
// embedded frames have nothing to post to.
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/web_view.h"

namespace tirn::runtime {

class WebViewPool;

// The script message handler's name, as pages address it.
inline constexpr char kTavixBridgeHandlerName[] = "tavixBridge";
// The isolated script world of the reporter and the handler.
inline constexpr char kPageBridgeWorldName[] = "tirn-page-bridge";

// The bootstrap script, byte for byte as in the source tree.
std::string_view pageBootstrapScript();
// The reporter script, byte for byte as in the source tree.
std::string_view pageBridgeReporterScript();

// Adds the bootstrap script, the reporter and a WeakTavixScriptHandler for
// `platformId` to `manager`, which then owns the handler. Call once per
// manager, before the view loads; false when a "tavixBridge" handler of the
// bridge world was already registered on it (nothing is added then). The
// handler acts on WebViewPool::shared(), or on `pool`, which must then
// outlive the manager.
bool installPageBridge(WebKitUserContentManager* manager, const std::string& platformId);
bool installPageBridge(WebKitUserContentManager* manager, const std::string& platformId, WebViewPool& pool);

}  // namespace tirn::runtime
