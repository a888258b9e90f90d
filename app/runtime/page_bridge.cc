#include "app/runtime/page_bridge.h"

#include <memory>

#include "app/runtime/page_bootstrap_js.h"
#include "app/runtime/page_bridge_reporter_js.h"
#include "app/runtime/tavix_script_handler.h"
#include "platform/user_scripts.h"

namespace tirn::runtime {

std::string_view pageBootstrapScript() { return embedded::kPageBootstrapScript; }

std::string_view pageBridgeReporterScript() { return embedded::kPageBridgeReporterScript; }

namespace {

bool install(WebKitUserContentManager* manager, std::shared_ptr<const WeakTavixScriptHandler> handler) {
  const bool registered = platform::registerScriptMessageReceiver(
      manager, kTavixBridgeHandlerName, kPageBridgeWorldName,
      [handler](const std::string& bodyJson) { handler->didReceiveScriptMessage(bodyJson); });
  if (!registered) return false;
  platform::addDocumentStartScript(manager, pageBootstrapScript(), platform::ScriptFrames::kAll);
  platform::addDocumentStartScript(manager, pageBridgeReporterScript(), platform::ScriptFrames::kTopFrame,
                                   kPageBridgeWorldName);
  return true;
}

}  // namespace

bool installPageBridge(WebKitUserContentManager* manager, const std::string& platformId) {
  return install(manager, std::make_shared<WeakTavixScriptHandler>(platformId));
}

bool installPageBridge(WebKitUserContentManager* manager, const std::string& platformId, WebViewPool& pool) {
  return install(manager, std::make_shared<WeakTavixScriptHandler>(platformId, pool));
}

}  // namespace tirn::runtime
