// User scripts and script message handlers on a web view's user content
// manager. Scripts can be placed in a named, isolated script world that page
// scripts cannot reach, and a message handler can be made to exist only in
// such a world.
// Main thread only.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tirn::platform {

enum class ScriptFrames {
  kAll,       // every frame, the top one and every embedded one
  kTopFrame,  // the top frame only
};

// Adds `source` to `manager`, run at document start in the frames given.
// `worldName` empty: the page's own script world; otherwise the isolated
// world of that name.
void addDocumentStartScript(WebKitUserContentManager* manager, std::string_view source, ScriptFrames frames,
                            const std::string& worldName = {});

// Called with the body of each message as a JSON value: a string body as
// that string, taken as it is; any other body converted to its JSON value
// (one JSON cannot express gives null).
using ScriptMessageReceiver = std::function<void(const nlohmann::json& body)>;

// Makes `window.webkit.messageHandlers.<name>` exist in the world
// `worldName` (empty: the page's world) and hands every message posted on it
// to `receiver`. `manager` owns the receiver from then on: it lives until
// the manager is finalized. False when a handler of that name and world is
// already registered (nothing is installed then). The engine tells
// receivers apart by name only, so give a name to one world per manager.
bool registerScriptMessageReceiver(WebKitUserContentManager* manager, const std::string& name,
                                   const std::string& worldName, ScriptMessageReceiver receiver);

}  // namespace tirn::platform
