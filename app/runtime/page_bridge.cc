/*
 * Equips a content manager with the page scripts and a message receiver, then routes what the
 * pages report. A report comes in as a JSON value holding text, is parsed into a typed message,
 * and goes either to the refused-popup receiver kept on the manager or to the script handler. The
 * popup receiver is looked up at each report, so it can be set or replaced after installation.
 */
#include "app/runtime/page_bridge.h"

#include "app/runtime/page_bootstrap_js.h"
#include "app/runtime/page_bridge_reporter_js.h"
#include "platform/user_scripts.h"

namespace tirn::runtime {

std::string_view pageBootstrapScript() { return embedded::kPageBootstrapScript; }

std::string_view pageBridgeReporterScript() { return embedded::kPageBridgeReporterScript; }

namespace {

constexpr char kRefusedPopupReceiverKey[] = "tirn-refused-popup-receiver";

const RefusedPopupReceiver* refusedPopupReceiver(WebKitUserContentManager* manager) {
  return static_cast<const RefusedPopupReceiver*>(g_object_get_data(G_OBJECT(manager), kRefusedPopupReceiverKey));
}

}  // namespace

// The manager owns the heap copy. GObject runs the deleter when the key is set again or the
// manager is finalized, so a replaced receiver is freed at once.
void setRefusedPopupReceiver(WebKitUserContentManager* manager, RefusedPopupReceiver receiver) {
  g_object_set_data_full(G_OBJECT(manager), kRefusedPopupReceiverKey, new RefusedPopupReceiver(std::move(receiver)),
                         [](gpointer data) { delete static_cast<RefusedPopupReceiver*>(data); });
}

void deliverPageReport(WebKitUserContentManager* manager, const WeakTavixScriptHandler& handler,
                       const nlohmann::json& body) {
  if (!body.is_string()) return;
  // A malformed text is no message; the parser reports it without throwing.
  std::optional<PageMessage> message = readPageMessage(
      nlohmann::json::parse(body.get_ref<const std::string&>(), nullptr, /*allow_exceptions=*/false));
  if (!message) return;
  if (const auto* refused = std::get_if<PageRefusedPopup>(&*message)) {
    // Copied first: the receiver may replace itself while it runs.
    if (const RefusedPopupReceiver* receiver = refusedPopupReceiver(manager); receiver && *receiver) {
      RefusedPopupReceiver call = *receiver;
      call(refused->url);
    }
    // Returns even when no receiver is set, so a refused popup never reaches the handler.
    return;
  }
  handler.handle(*message);
}

bool installPageBridge(WebKitUserContentManager* manager, WeakTavixScriptHandler handler) {
  // The receiver lives in the manager's own signal closure, so the manager
  // outlives every call.
  const bool registered = platform::registerScriptMessageReceiver(
      manager, kTavixBridgeHandlerName, kPageBridgeWorldName,
      [manager, handler = std::move(handler)](const nlohmann::json& body) { deliverPageReport(manager, handler, body); });
  // Registration comes first because it can fail; returning here keeps a repeated call from adding
  // the scripts twice.
  if (!registered) return false;
  // Without a world name the bootstrap runs in the page's own world. The reporter must name the
  // world the handler was registered in, since it could not reach the handler from another.
  platform::addDocumentStartScript(manager, pageBootstrapScript(), platform::ScriptFrames::kAll);
  platform::addDocumentStartScript(manager, pageBridgeReporterScript(), platform::ScriptFrames::kAll,
                                   kPageBridgeWorldName);
  return true;
}

}  // namespace tirn::runtime
