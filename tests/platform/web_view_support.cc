/*
 * Turns asynchronous web view work into blocking calls for tests: start the operation, run the
 * main loop until a callback has set a flag, and give up at the timeout. Where a callback can
 * outlive the wait, its state is shared with it instead of living on the stack. The fixture builds
 * its parts in order of dependency, since the session needs the profile's folders and views need
 * the session.
 */
#include "tests/platform/web_view_support.h"

#include <memory>

namespace tirn::testing {

bool ensureDisplayTestEnvironment() {
  // The static initialiser runs once, so a failed start is remembered too and later calls return
  // false without trying again. The variables are set before GTK starts so that they are in place
  // when they are read.
  static const bool ready = [] {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    // Mesa keeps its shader cache path for the whole process; each test's
    // cache folder is removed at its end.
    g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
    return gtk_init_check() == TRUE;
  }();
  return ready;
}

std::string mediaFixturePath(const std::string& name) { return std::string(TIRN_TEST_DATA_DIR) + "/media/" + name; }

bool waitForLoadFinished(WebKitWebView* view, std::chrono::milliseconds timeout) {
  return runUntil([view] { return !webkit_web_view_is_loading(view); }, timeout);
}

bool loadAndWait(WebKitWebView* view, const std::string& url, std::chrono::milliseconds timeout) {
  struct State {
    bool finished = false;
    bool failed = false;
  } state;
  auto onChanged = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<State*>(data)->finished = true;
  };
  auto onFailed = +[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
    static_cast<State*>(data)->failed = true;
    // FALSE lets other handlers run. WebKit still reports the load as finished after a failure, so
    // the wait ends at once and the flag turns the result into false.
    return FALSE;
  };
  // Both connections are declared after the state they point to, so they are destroyed before it
  // when the function returns.
  platform::SignalConnection changed(view, g_signal_connect(view, "load-changed", G_CALLBACK(onChanged), &state));
  platform::SignalConnection failed(view, g_signal_connect(view, "load-failed", G_CALLBACK(onFailed), &state));
  webkit_web_view_load_uri(view, url.c_str());
  bool done = runUntil([&] { return state.finished; }, timeout);
  return done && !state.failed;
}

platform::ScriptResult evaluate(WebKitWebView* view, const std::string& script, std::chrono::milliseconds timeout) {
  // Shared with the callback, which may come after a timeout.
  auto result = std::make_shared<std::optional<platform::ScriptResult>>();
  platform::runPageScript(view, script, [result](const platform::ScriptResult& outcome) { *result = outcome; });
  if (!runUntil([&] { return result->has_value(); }, timeout)) {
    platform::ScriptResult timedOut;
    timedOut.error = "timeout";
    return timedOut;
  }
  return **result;
}

bool savePageSnapshot(WebKitWebView* view, const std::string& path, std::chrono::milliseconds timeout) {
  struct State {
    std::string path;
    bool done = false;
    bool saved = false;
  };
  // Shared with the callback, which may come after a timeout.
  auto state = std::make_shared<State>();
  state->path = path;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes over the heap-allocated pointer made for this call, so it is freed on every path,
        // also when the waiting function has long returned.
        std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
        State& state = **held;
        if (GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
          state.saved = gdk_texture_save_to_png(texture, state.path.c_str());
          g_object_unref(texture);
        }
        state.done = true;
      },
      new std::shared_ptr<State>(state));
  // Completion and success are separate flags, so a failed capture ends the wait immediately
  // instead of using up the timeout.
  return runUntil([&] { return state->done; }, timeout) && state->saved;
}

// One deadline covers all rounds: with a timeout of 1000 ms and 300 ms used, the next evaluation
// may take 700. A script that throws does not give true and is simply tried again. The double
// negation turns any truthy value into a JSON true, the only result accepted.
bool waitForScript(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds timeout) {
  gint64 deadline = g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  const std::string script = "!!(" + condition + ")";
  while (true) {
    gint64 left = (deadline - g_get_monotonic_time()) / 1000;
    if (left <= 0) return false;
    if (evaluate(view, script, std::chrono::milliseconds(left)).json == "true") return true;
    bool tick = false;
    guint id = g_timeout_add(20, [](gpointer data) -> gboolean {
      *static_cast<bool*>(data) = true;
      return G_SOURCE_REMOVE;
    }, &tick);
    if (!runUntil([&] { return tick; }, std::chrono::milliseconds(left))) {
      // The timer holds the address of a local variable, so it must be removed before returning
      // early.
      g_source_remove(id);
      return false;
    }
  }
}

TestWindow::TestWindow() {
  window_ = GTK_WINDOW(gtk_window_new());
  box_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_window_set_child(window_, GTK_WIDGET(box_));
  gtk_window_set_default_size(window_, 640, 480);
  gtk_window_present(window_);
}

TestWindow::~TestWindow() { gtk_window_destroy(window_); }

void TestWindow::add(GtkWidget* widget) {
  gtk_widget_set_vexpand(widget, TRUE);
  gtk_box_append(box_, widget);
}

void WebViewTest::SetUp() {
  ASSERT_TRUE(ensureDisplayTestEnvironment()) << "no display: run under xvfb-run -a dbus-run-session";
  profile_ = std::make_unique<TemporaryProfile>();
  server_ = std::make_unique<LocalHttpServer>();
  session_ = std::make_unique<platform::WebSession>(profile_->directories());
  window_ = std::make_unique<TestWindow>();
}

// Window and session go first, then the main loop is drained so that leftover work runs while the
// server and the profile folder still exist. Views held by the test body are already released by
// then. If the display check failed, the pointers are null and resetting them does nothing.
void WebViewTest::TearDown() {
  window_.reset();
  session_.reset();
  drainMainContext();
  server_.reset();
  profile_.reset();
}

platform::WebViewPtr WebViewTest::makeView(bool show) {
  platform::WebViewPtr view = platform::createWebView(*session_);
  if (show) window_->add(GTK_WIDGET(view.get()));
  return view;
}

}  // namespace tirn::testing
