// Real web views for display tests (run under xvfb-run -a dbus-run-session).
//
//   class MyTest : public tirn::testing::WebViewTest {};
//   TEST_F(MyTest, Plays) {
//     server().addPage("/", "<audio src=/tone.ogg></audio>");
//     WebViewPtr view = makeView();              // shown in the test window
//     ASSERT_TRUE(loadAndWait(view.get(), server().url("/")));
//     EXPECT_EQ(evaluate(view.get(), "1+1").json, "2");
//     EXPECT_TRUE(waitForScript(view.get(), "document.title == 'x'"));
//   }
//
// Each test gets its own temporary profile (XDG folders), local HTTP server,
// web session over that profile and window. Views allow scripted media
// playback. The free functions work on any view, pooled or not.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/web_session.h"
#include "platform/web_view.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"
#include "tests/platform/test_server_support.h"

namespace tirn::testing {

// Once per process: the settings backend in memory, Mesa's shader cache
// off, GTK initialised. (The web process sandbox needs nothing here, also
// when the tests run as root.) Returns false when there is no
// display (the test should then fail with that message).
bool ensureDisplayTestEnvironment();

// The folder of the committed media fixtures (see tools/make-media-fixtures.sh).
std::string mediaFixturePath(const std::string& name);

// Loads `url` in `view` and waits for the load to finish. False when it
// failed or the timeout passed.
bool loadAndWait(WebKitWebView* view, const std::string& url, std::chrono::milliseconds timeout = kDefaultWaitTimeout);
// Waits until the view's current load has finished (true at once when it
// is not loading).
bool waitForLoadFinished(WebKitWebView* view, std::chrono::milliseconds timeout = kDefaultWaitTimeout);

// Runs `script` in the main frame and waits for its result. On timeout the
// result has ok false and error "timeout".
platform::ScriptResult evaluate(WebKitWebView* view, const std::string& script,
                                std::chrono::milliseconds timeout = kDefaultWaitTimeout);
// Evaluates the expression `condition` again and again (every 20 ms) until
// it gives true. False when the timeout passed first.
bool waitForScript(WebKitWebView* view, const std::string& condition,
                   std::chrono::milliseconds timeout = kDefaultWaitTimeout);

// Saves what the page in `view` shows as a PNG at `path` and waits for it.
// False when the page could not be captured in time.
bool savePageSnapshot(WebKitWebView* view, const std::string& path,
                      std::chrono::milliseconds timeout = kDefaultWaitTimeout);

// A toplevel window with a vertical box to put widgets in; destroyed with
// the object.
class TestWindow {
 public:
  TestWindow();
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  GtkWindow* window() const { return window_; }
  GtkBox* box() const { return box_; }
  void add(GtkWidget* widget);

 private:
  GtkWindow* window_;  // owned: destroyed in the destructor
  GtkBox* box_;        // owned by the window
};

// Fixture base for display tests; see the example above.
class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TemporaryProfile& profile() { return *profile_; }
  LocalHttpServer& server() { return *server_; }
  platform::WebSession& session() { return *session_; }
  TestWindow& window() { return *window_; }

  // A new view on session(), placed in window() unless `show` is false.
  platform::WebViewPtr makeView(bool show = true);

 private:
  std::unique_ptr<TemporaryProfile> profile_;
  std::unique_ptr<LocalHttpServer> server_;
  std::unique_ptr<platform::WebSession> session_;
  std::unique_ptr<TestWindow> window_;
};

}  // namespace tirn::testing
