// The launcher's views are blocking web views: the rule list, the bootstrap
// script and the page bridge, per-page hiding, and popups in their window.
#include <adwaita.h>
#include <gtest/gtest.h>

#include "app/runtime/platform_launcher.h"
#include "app/runtime/popup_window.h"
#include "tests/app/runtime/blocking_web_view_support.h"

namespace tirn::runtime {
namespace {

using testing::evaluate;
using testing::runUntil;
using testing::waitForScript;

// Paints the window's widget tree off screen and writes it as a PNG. The window must already be
// realized, because the drawing goes through its own renderer, and the picture takes the widget's
// current size.
void saveScreenshot(GtkWindow* window, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
  // This call consumes the snapshot, so only the paintable, the node and the texture are released
  // here. It gives null when nothing was drawn, and then no file is written.
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node) {
    GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(window)), node, nullptr);
    gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
}

class BlockingLauncherTest : public testing::BlockingWebViewTest {
 protected:
  void SetUp() override {
    testing::BlockingWebViewTest::SetUp();
    // The store reads its settings from defaults(), which exists only after the base SetUp has
    // run.
    store_ = std::make_unique<PlatformStore>(defaults());
    // Each element serves one check: the sponsored div for hiding, the first image for blocking,
    // the second as the image that must still load, and the link for opening a popup.
    server().addPage("/r/cats/",
                     "<!doctype html><title>forum</title><div class='sidebar-sponsored' id='ad'>ad</div>"
                     "<img src='http://doubleclick.net/pixel.gif'><img src='http://pictures.example/photo.gif'>"
                     "<a id='login' target='_blank' href='http://login.example/signin'>sign in</a>",
                     "text/html; charset=utf-8", "www.reddit.com");
    server().addPage("/pixel.gif", "GIF89a", "image/gif", "doubleclick.net");
    server().addPage("/photo.gif", "GIF89a", "image/gif", "pictures.example");
    server().addPage("/signin", "<!doctype html><title>sign in</title><button onclick='window.close()'>x</button>",
                     "text/html; charset=utf-8", "login.example");
    store_->addCustomPlatform("Forum", "http://www.reddit.com/r/cats/", "", "globe", "green");
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the store was made last, so it goes before the base fixture takes
    // the services down.
    store_.reset();
    testing::BlockingWebViewTest::TearDown();
  }
  // Takes the last platform in the list, which is the one SetUp adds. A test that adds another
  // platform would get that one here instead.
  const TirnPlatform& forum() const { return store_->platforms.get().back(); }

  std::unique_ptr<PlatformStore> store_;
  AppDeepLinkRouter router_;
};

TEST_F(BlockingLauncherTest, AnOpenedPlatformIsProtectedStyledAndBridged) {
  // With the rule list loaded before the view opens, the zero request count below depends on the
  // rules and not on how fast they were ready.
  ASSERT_TRUE(preloadRuleList());
  PlatformLauncher launcher(*store_, router_, pool(), context());
  launcher.showView = [&](platform::WebView* view, const TirnPlatform&) {
    // A pooled view can come back already placed, and a GTK widget can have only one parent, so it
    // is added just the first time.
    if (!gtk_widget_get_parent(GTK_WIDGET(view))) window().add(GTK_WIDGET(view));
  };
  platform::WebView* view = launcher.openPlatform(forum());
  // The allowed image stands after the blocked one in the markup, so its request shows that the
  // page has got past both.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("pictures.example/photo.gif") == 1; }));
  ASSERT_TRUE(waitForScript(view, "getComputedStyle(document.getElementById('ad')).display == 'none'"));
  EXPECT_EQ(evaluate(view, "window.__tirnBootstrapped === true").json, "true");
  EXPECT_EQ(server().requestCount("doubleclick.net/pixel.gif"), 0);
  EXPECT_EQ(launcher.currentURLString.get(), "http://www.reddit.com/r/cats/");
  EXPECT_TRUE(runUntil([&] { return launcher.progress.progress.get() == 1.0; }));

  // Opened again: the pooled view, re-bound, nothing loaded again.
  EXPECT_EQ(launcher.openPlatform(forum()), view);
  // Runs the work already queued on the main loop, so a reload that was merely posted gets its
  // chance to start before the count is read.
  testing::drainMainContext();
  EXPECT_EQ(server().requestCount("www.reddit.com/r/cats/"), 1);
}

TEST_F(BlockingLauncherTest, APopupOpensInItsWindowAndClosesWithThePage) {
  PlatformLauncher launcher(*store_, router_, pool(), context());
  launcher.showView = [&](platform::WebView* view, const TirnPlatform&) {
    if (!gtk_widget_get_parent(GTK_WIDGET(view))) window().add(GTK_WIDGET(view));
  };
  // Declared after the launcher whose activePopup it uses, so it is destroyed first.
  PopupWindow popups(window().window(), launcher.activePopup);
  platform::WebView* view = launcher.openPlatform(forum());
  ASSERT_TRUE(testing::waitForLoadFinished(view));
  ASSERT_TRUE(runUntil([&] { return launcher.currentURLString.get() == "http://www.reddit.com/r/cats/"; }));

  // The trailing 1 gives the script a plain value to return whatever click() yields.
  ASSERT_TRUE(evaluate(view, "document.getElementById('login').click(); 1").ok);
  ASSERT_TRUE(runUntil([&] { return popups.window() != nullptr; }));
  EXPECT_STREQ(gtk_window_get_title(popups.window()), "Sign In / Verify");
  WebKitWebView* popup = launcher.activePopup.get()->webView.get();
  ASSERT_TRUE(testing::waitForLoadFinished(popup));
  ASSERT_TRUE(runUntil([&] {
    // WebKit returns null while the page has no title, and a std::string must not be built from
    // null.
    const char* title = webkit_web_view_get_title(popup);
    return title && std::string(title) == "sign in";
  }));
  // The condition never holds, so this simply keeps the main loop turning for 300 ms, which lets
  // the popup be painted before the screenshot.
  runUntil([] { return false; }, std::chrono::milliseconds(300));
  saveScreenshot(popups.window(), "launcher_popup_window.png");
  EXPECT_EQ(launcher.currentURLString.get(), "http://www.reddit.com/r/cats/");

  // The page closes itself, which must clear activePopup and with it the window. The raw popup
  // pointer is not used after this.
  ASSERT_TRUE(evaluate(popup, "window.close(); 1").ok);
  ASSERT_TRUE(runUntil([&] { return launcher.activePopup.get() == nullptr; }));
  EXPECT_EQ(popups.window(), nullptr);
}

}  // namespace
}  // namespace tirn::runtime
