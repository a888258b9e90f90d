// Making Tirn's web views and acting on them: create one with its options,
// run a page script, pause its media, take it out of its container. Every
// function is main-thread only; web views are GTK widgets owned through
// GObjectPtr.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/gobject_ptr.h"
#include "platform/web_session.h"

namespace tirn::platform {

using WebView = WebKitWebView;
using WebViewPtr = GObjectPtr<WebKitWebView>;

struct WebViewOptions {
  // Scripts and message handlers of the view; a fresh manager when null.
  // Borrowed: the view takes its own reference.
  WebKitUserContentManager* userContentManager = nullptr;
  // Media may start without a user action (scripted play works).
  bool allowAutoplay = true;
  // Pages may open windows without a user action.
  bool javascriptCanOpenWindows = false;
};

// A new web view on `session`'s shared context and network session. The
// returned holder owns the only reference (the floating one is sunk).
WebViewPtr createWebView(WebSession& session, const WebViewOptions& options = {});

// What a page script gave back. `ok` is false when the script threw or
// could not run; `error` then holds the engine's message.
struct ScriptResult {
  bool ok = false;
  std::string error;
  std::optional<std::string> string;  // set when the value is a string
  std::string json;                   // the value as JSON ("null" for undefined)
};

// Runs `script` in the main frame's page world; errors are ignored.
void runPageScript(WebView* view, const std::string& script);
// Runs `script` and hands the result to `done` on the main loop. The view
// is kept alive until then; `done` must check that whatever it touches
// still exists.
void runPageScript(WebView* view, const std::string& script, std::function<void(const ScriptResult&)> done);

// Pauses every playing <audio> and <video> of the page, including those of
// same-origin frames: the web engine's "pause all media" call.
void pauseAllMediaPlayback(WebView* view);

// Removes `widget` from the widget it is placed in, if any, through that
// container's own removal call.
void detachFromParent(GtkWidget* widget);

}  // namespace tirn::platform
