#include "app/runtime/page_bridge.h"

#include "app/runtime/page_bootstrap_js.h"
#include "app/runtime/page_bridge_reporter_js.h"
#include "platform/user_scripts.h"

namespace tirn::runtime {

std::string_view pageBootstrapScript() { return embedded::kPageBootstrapScript; }

std::string_view pageBridgeReporterScript() { return embedded::kPageBridgeReporterScript; }

void deliverPageReport(const WeakTavixScriptHandler& handler, const nlohmann::json& body) {
  if (!body.is_string()) return;
  // A malformed text is no message; the parser reports it without throwing.
  handler.didReceiveScriptMessage(
      nlohmann::json::parse(body.get_ref<const std::string&>(), nullptr, /*allow_exceptions=*/false));
}

bool installPageBridge(WebKitUserContentManager* manager, WeakTavixScriptHandler handler) {
  const bool registered = platform::registerScriptMessageReceiver(
      manager, kTavixBridgeHandlerName, kPageBridgeWorldName,
      [handler = std::move(handler)](const nlohmann::json& body) { deliverPageReport(handler, body); });
  if (!registered) return false;
  platform::addDocumentStartScript(manager, pageBootstrapScript(), platform::ScriptFrames::kAll);
  platform::addDocumentStartScript(manager, pageBridgeReporterScript(), platform::ScriptFrames::kTopFrame,
                                   kPageBridgeWorldName);
  return true;
}

}  // namespace tirn::runtime
