/*
 * Drives a real launcher window over a catalog store, a link router and a web view pool. A site
 * added to the store must appear as a new row, and activating that row must load the site in a
 * pooled view inside the same window. Rows are tied to platforms by widget name, which holds the
 * platform id, so the test finds the list by walking the widget tree. Finally the window is
 * destroyed while the store, router and launcher live on and are used again.
 */
#include "app/runtime/launcher_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/runtime/tirn_application.h"
#include "tests/platform/web_view_support.h"

namespace tirn::runtime {
namespace {

// Saves what `window` shows as a PNG (a look at the launcher for people).
void saveScreenshot(GtkWindow* window, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
  // Frees the snapshot as well, so only the node is left to release. The node is null when nothing
  // was drawn.
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (node) {
    // The renderer belongs to the window's surface, so the window must have been realized, as
    // present() does.
    GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(window)), node, nullptr);
    gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
}

class LauncherWindowTest : public testing::WebViewTest {};

TEST_F(LauncherWindowTest, ListsTheCatalogAndShowsTheChosenPlatform) {
  // Locals are destroyed in reverse order: the window goes before the launcher, and the launcher
  // before the pool, store and router passed to it.
  AppDeepLinkRouter router;
  TirnApplication application(router, std::string(kApplicationId) + ".WindowTest" + std::to_string(getpid()));
  ASSERT_TRUE(g_application_register(application.application(), nullptr, nullptr));
  platform::UserDefaults defaults(profile().defaultsPath());
  PlatformStore store(defaults);
  platform::AudioSession audio;
  platform::NowPlayingCenter nowPlaying;
  WebViewPool pool(session(), audio, nowPlaying);
  PlatformLauncher launcher(store, router, pool);
  auto window = std::make_unique<LauncherWindow>(GTK_APPLICATION(application.application()), store, launcher);
  window->present();

  server().addPage("/site", "<!doctype html><body style='background:#204060;color:white;font:40px sans-serif'>"
                            "<title>local site</title>Hello from a local site</body>");
  // Added after the window is shown, so its row can only come from a rebuild of the list.
  store.addCustomPlatform("Local Site", server().url("/site"), "A page from the test server", "globe", "green");

  // One row per catalog entry, in order, rebuilt when the catalog changes.
  std::vector<std::string> rows;
  GtkWidget* list = nullptr;
  // Depth-first walk with an explicit stack, ending at the first list box found.
  std::vector<GtkWidget*> pending{GTK_WIDGET(window->window())};
  while (!pending.empty() && !list) {
    GtkWidget* current = pending.back();
    pending.pop_back();
    if (GTK_IS_LIST_BOX(current)) list = current;
    for (GtkWidget* child = gtk_widget_get_first_child(current); child; child = gtk_widget_get_next_sibling(child))
      pending.push_back(child);
  }
  ASSERT_NE(list, nullptr);
  for (GtkWidget* row = gtk_widget_get_first_child(list); row; row = gtk_widget_get_next_sibling(row))
    rows.push_back(gtk_widget_get_name(row));
  // The extra row is the site added above. It was added last, so it is also the last row.
  ASSERT_EQ(rows.size(), TirnPlatform::builtIns().size() + 1);
  EXPECT_EQ(rows.front(), "youtube");
  EXPECT_EQ(rows.back(), store.platforms.get().back().id);

  // Activating the row opens the platform in a pooled view inside the window.
  g_signal_emit_by_name(list, "row-activated", gtk_widget_get_last_child(list));
  platform::WebView* view = pool.webView(rows.back());
  ASSERT_NE(view, nullptr);
  // Having this window as its root shows that the view was really placed there, not just created
  // in the pool.
  EXPECT_EQ(gtk_widget_get_root(GTK_WIDGET(view)), GTK_ROOT(window->window()));
  EXPECT_TRUE(testing::waitForLoadFinished(view));
  EXPECT_TRUE(testing::waitForScript(view, "document.title == 'local site'"));
  GtkListBoxRow* selected = gtk_list_box_get_selected_row(GTK_LIST_BOX(list));
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(gtk_widget_get_name(GTK_WIDGET(selected)), rows.back());

  if (const char* folder = g_getenv("TIRN_TEST_SCREENSHOT_DIR")) {
    testing::drainMainContext();
    saveScreenshot(window->window(), std::string(folder) + "/launcher.png");
    bool saved = false;
    std::string page = std::string(folder) + "/page.png";
    std::pair<bool*, std::string*> state(&saved, &page);
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* state = static_cast<std::pair<bool*, std::string*>*>(data);
          if (GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
            gdk_texture_save_to_png(texture, state->second->c_str());
            g_object_unref(texture);
          }
          *state->first = true;
        }, &state);
    testing::runUntil([&] { return saved; });
  }
  // Closed: the catalog and links go on without the window.
  gtk_window_destroy(window->window());
  // Lets work queued by the destruction run before the wrapper, which outlives the GTK window, is
  // asked for its pointer.
  testing::drainMainContext();
  EXPECT_EQ(window->window(), nullptr);
  // This catalog change would rebuild the rows, so it must not reach the destroyed list.
  store.addCustomPlatform("After Close", "after.example", "", "", "");
  router.handle("tirn://open/" + rows.back());
  EXPECT_EQ(launcher.selectedPlatformId.get(), rows.back());
}

}  // namespace
}  // namespace tirn::runtime
