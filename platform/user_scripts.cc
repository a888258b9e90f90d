/*
 * Installs scripts and message handlers on a WebKit content manager. A posted message arrives as a
 * signal, is converted from a JavaScript value to JSON by bodyOf, and goes to the receiver, which
 * is stored as the signal closure's data and freed with it.
 */
#include "platform/user_scripts.h"

#include <memory>

#include "platform/gobject_ptr.h"

namespace tirn::platform {
namespace {

// Converts a message body by way of JSON text. A value without a JSON form, such as undefined,
// yields no text and becomes null.
nlohmann::json bodyOf(JSCValue* value) {
  if (!value) return nullptr;
  // A string needs no trip through JSON text.
  if (jsc_value_is_string(value)) return GCharPtr(jsc_value_to_string(value)).str();
  GCharPtr json(jsc_value_to_json(value, 0));
  if (!json) return nullptr;
  nlohmann::json body = nlohmann::json::parse(json.get(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, a failed parse gives a discarded value, which is not a JSON null, so it
  // is replaced by one.
  return body.is_discarded() ? nlohmann::json() : body;
}

// The engine emits this signal on the main thread.
void onScriptMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  (*static_cast<ScriptMessageReceiver*>(data))(bodyOf(value));
}

void deleteReceiver(gpointer data, GClosure*) { delete static_cast<ScriptMessageReceiver*>(data); }

}  // namespace

void addDocumentStartScript(WebKitUserContentManager* manager, std::string_view source, ScriptFrames frames,
                            const std::string& worldName) {
  // The engine takes a NUL-terminated text.
  const std::string text(source);
  const WebKitUserContentInjectedFrames injected =
      frames == ScriptFrames::kAll ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  WebKitUserScript* script =
      worldName.empty()
          ? webkit_user_script_new(text.c_str(), injected, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                   nullptr)
          : webkit_user_script_new_for_world(text.c_str(), injected, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                             worldName.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager holds its own reference, so the one from creation is given up.
  webkit_user_script_unref(script);
}

bool registerScriptMessageReceiver(WebKitUserContentManager* manager, const std::string& name,
                                   const std::string& worldName, ScriptMessageReceiver receiver) {
  // Registration comes first, so a refused name leaves neither a signal handler nor an allocated
  // receiver behind.
  if (!webkit_user_content_manager_register_script_message_handler(
          manager, name.c_str(), worldName.empty() ? nullptr : worldName.c_str()))
    return false;
  // The detail after "::" limits the connection to messages posted under this name; without it,
  // one receiver would get those of other names too.
  const std::string signal = "script-message-received::" + name;
  // The closure's destroy notify frees the receiver when the manager goes.
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(onScriptMessage),
                        new ScriptMessageReceiver(std::move(receiver)), deleteReceiver, GConnectFlags(0));
  return true;
}

}  // namespace tirn::platform
