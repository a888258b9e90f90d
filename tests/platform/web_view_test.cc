/*
 * Exercises the web view helpers on live pages: script results and errors, starting and pausing
 * media, and taking a view out of its container. Scripts act as both the trigger and the probe,
 * with polling wherever the page reacts later than the call.
 */
#include "platform/web_view.h"

#include <gtest/gtest.h>

#include "tests/platform/web_view_support.h"

namespace tirn::platform {
namespace {

using testing::evaluate;
using testing::loadAndWait;
using testing::mediaFixturePath;
using testing::waitForScript;

class WebViewTest : public testing::WebViewTest {};

TEST_F(WebViewTest, RunsScriptsAndReportsTheirValues) {
  server().addPage("/", "<!doctype html><title>fixture</title><p id=p>hello</p>");
  WebViewPtr view = makeView();
  ASSERT_TRUE(loadAndWait(view.get(), server().url("/")));

  ScriptResult text = evaluate(view.get(), "document.getElementById('p').textContent");
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(text.string, "hello");
  EXPECT_EQ(evaluate(view.get(), "({a: 1, b: [true]})").json, R"({"a":1,"b":[true]})");
  // undefined has no JSON form of its own and is reported as null.
  EXPECT_EQ(evaluate(view.get(), "undefined").json, "null");

  ScriptResult thrown = evaluate(view.get(), "throw new Error('boom')");
  EXPECT_FALSE(thrown.ok);
  // Searches for the message instead of comparing the whole text, which may have more around it.
  EXPECT_NE(thrown.error.find("boom"), std::string::npos) << thrown.error;
}

TEST_F(WebViewTest, PlaysMediaWithoutUserActionAndPausesAll) {
  ASSERT_TRUE(server().addFile("/tone.ogg", mediaFixturePath("tone.ogg"), "audio/ogg"));
  ASSERT_TRUE(server().addFile("/clip.webm", mediaFixturePath("clip.webm"), "video/webm"));
  // Looping matters because media that reaches its end becomes paused by itself, which could break
  // the playing checks or satisfy the pausing check without any call.
  server().addPage("/", "<!doctype html><audio src=/tone.ogg loop></audio><video src=/clip.webm loop></video>");
  WebViewPtr view = makeView();
  ASSERT_TRUE(loadAndWait(view.get(), server().url("/")));

  evaluate(view.get(), "document.querySelectorAll('audio,video').forEach(function(m){m.play();})");
  // paused turns false as soon as play() is called, so the advancing time is what proves real
  // playback.
  EXPECT_TRUE(waitForScript(view.get(), "!document.querySelector('audio').paused && "
                                        "document.querySelector('audio').currentTime > 0"));
  EXPECT_TRUE(waitForScript(view.get(), "!document.querySelector('video').paused && "
                                        "document.querySelector('video').currentTime > 0"));

  pauseAllMediaPlayback(view.get());
  // Polled, because the page may carry out the pause after the call has returned.
  EXPECT_TRUE(waitForScript(view.get(), "document.querySelector('audio').paused && "
                                        "document.querySelector('video').paused"));
}

TEST_F(WebViewTest, DetachesFromAnyContainer) {
  WebViewPtr view = makeView();
  // Makes sure there is a parent to begin with, otherwise the check after detaching would prove
  // nothing.
  ASSERT_NE(gtk_widget_get_parent(GTK_WIDGET(view.get())), nullptr);
  detachFromParent(GTK_WIDGET(view.get()));
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(view.get())), nullptr);

  GtkWidget* stack = gtk_stack_new();
  // Adding the stack to the window gives it an owner, so it is destroyed along with the window.
  window().add(stack);
  gtk_stack_add_child(GTK_STACK(stack), GTK_WIDGET(view.get()));
  detachFromParent(GTK_WIDGET(view.get()));
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(view.get())), nullptr);
  detachFromParent(GTK_WIDGET(view.get()));  // no parent: nothing happens
}

}  // namespace
}  // namespace tirn::platform
