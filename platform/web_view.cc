/*
 * Builds web views on the session's shared objects, runs scripts in them and takes widgets out of
 * their containers. A script's callback is moved to the heap and passed through the engine as user
 * data to onScriptFinished, which turns the engine's value or error into a ScriptResult. Pausing
 * media sends a fixed script along the same path with no callback.
 */
#include "platform/web_view.h"

#include <adwaita.h>

#include <memory>

namespace tirn::platform {
namespace {

using ScriptDone = std::function<void(const ScriptResult&)>;

// Takes ownership of `data`, so the callback is freed whether the script succeeded or failed.
void onScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptDone> done(static_cast<ScriptDone*>(data));
  GErrorPtr error;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, error.out());
  ScriptResult outcome;
  if (!value) {
    outcome.error = error.message();
  } else {
    outcome.ok = true;
    // The string hi sets `string` to hi and `json` to the same text in quotes; the number 3 leaves
    // `string` unset and makes `json` 3.
    if (jsc_value_is_string(value)) outcome.string = GCharPtr(jsc_value_to_string(value)).str();
    // Undefined has no JSON form, so callers see the same "null" as for a real null.
    if (jsc_value_is_undefined(value)) {
      outcome.json = "null";
    } else {
      GCharPtr json(jsc_value_to_json(value, 0));
      outcome.json = json ? json.str() : "null";
    }
    g_object_unref(value);
  }
  if (*done) (*done)(outcome);
}

// The inner try lets the loop go on when one element fails. Reading the document of a cross-origin
// frame throws, and the last catch moves on to the next frame.
constexpr const char kPauseAllMedia[] =
    "(function(){function p(d){try{d.querySelectorAll('video,audio').forEach(function(m){try{if(!m.paused)m.pause();}"
    "catch(_){}});}catch(_){}}p(document);for(var i=0;i<window.frames.length;i++){try{p(window.frames[i].document);}"
    "catch(_){}}})();";

}  // namespace

WebViewPtr createWebView(WebSession& session, const WebViewOptions& options) {
  GObjectPtr<WebKitWebsitePolicies> policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay",
                                                options.allowAutoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_DENY,
                                                nullptr));
  GObjectPtr<WebKitUserContentManager> manager =
      options.userContentManager ? GObjectPtr<WebKitUserContentManager>::retain(options.userContentManager)
                                 : GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  GObjectPtr<WebKitSettings> settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // The inverse of the autoplay policy above: with allowAutoplay true, no gesture is required.
  // Both follow the same option and must change together.
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), !options.allowAutoplay);
  webkit_settings_set_media_playback_allows_inline(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), options.javascriptCanOpenWindows);
  // WebKit accepts the context, network session, content manager and policies only at
  // construction, so they cannot be set on a finished view.
  GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                              "web-context", session.context(),
                                              "network-session", session.networkSession(),
                                              "user-content-manager", manager.get(),
                                              "settings", settings.get(),
                                              "website-policies", policies.get(),
                                              nullptr));
  return WebViewPtr::retain(WEBKIT_WEB_VIEW(widget));
}

void runPageScript(WebView* view, const std::string& script) { runPageScript(view, script, nullptr); }

void runPageScript(WebView* view, const std::string& script, std::function<void(const ScriptResult&)> done) {
  // The size is passed explicitly, so the script's end does not depend on a terminator.
  // onScriptFinished frees the heap copy of `done`.
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, onScriptFinished, new ScriptDone(std::move(done)));
}

void pauseAllMediaPlayback(WebView* view) { runPageScript(view, kPauseAllMedia); }

// The container drops its reference on removal, so a caller that wants to keep the widget must
// hold its own.
void detachFromParent(GtkWidget* widget) {
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (!parent) return;
  if (GTK_IS_WINDOW(parent)) {
    gtk_window_set_child(GTK_WINDOW(parent), nullptr);
  } else if (GTK_IS_BOX(parent)) {
    gtk_box_remove(GTK_BOX(parent), widget);
  } else if (GTK_IS_STACK(parent)) {
    gtk_stack_remove(GTK_STACK(parent), widget);
  } else if (GTK_IS_OVERLAY(parent) && gtk_overlay_get_child(GTK_OVERLAY(parent)) == widget) {
    // An overlay's main child and its overlaid widgets have separate removal calls, so this case
    // is tested before the general overlay one.
    gtk_overlay_set_child(GTK_OVERLAY(parent), nullptr);
  } else if (GTK_IS_OVERLAY(parent)) {
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), widget);
  } else if (GTK_IS_SCROLLED_WINDOW(parent)) {
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(parent), nullptr);
  } else if (GTK_IS_VIEWPORT(parent)) {
    // A scrolled window wraps a child that cannot scroll by itself in a viewport, which is then
    // the direct parent.
    gtk_viewport_set_child(GTK_VIEWPORT(parent), nullptr);
  } else if (ADW_IS_BIN(parent)) {
    adw_bin_set_child(ADW_BIN(parent), nullptr);
  } else {
    gtk_widget_unparent(widget);
  }
}

}  // namespace tirn::platform
