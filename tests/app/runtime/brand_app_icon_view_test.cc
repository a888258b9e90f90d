/*
 * Checks how a brand icon is chosen and how a remote icon takes its place. The key tests cover the
 * choice of design from id and name, and the cache tests cover loading over HTTP, sharing of
 * requests and dropping of old entries. The widget tests join the two, comparing rendered pixels
 * while an icon loads, after it has loaded and after it has failed. Network answers arrive through
 * the main loop, so the tests run it until a condition holds.
 */
#include "app/runtime/brand_app_icon_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/runtime/system_symbols.h"
#include "platform/http_session.h"
#include "tests/app/runtime/png_bytes_support.h"
#include "tests/app/runtime/runtime_probes_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/test_server_support.h"
#include "tests/platform/web_view_support.h"
#include "tests/platform/widget_snapshot_support.h"

namespace tirn::runtime {
namespace {

// The rows pin down an order of precedence: an exact id wins, then words in the name, then
// "custom". For example "YouTube Music" must give "ytmusic" although it also contains "YouTube",
// and "X" counts only as a word of its own or at the end of "Box" before a space, not in "Xbox".
TEST(BrandAppIconViewKey, IdFirstThenKeywordsOfTheName) {
  struct Case {
    std::string id, name, key;
  };
  const std::vector<Case> cases = {
      // The ten brand ids select their design whatever the name.
      {"youtube", "Anything", "youtube"},
      {"ytmusic", "Whatever", "ytmusic"},
      {"instagram", "", "instagram"},
      {"telegram", "", "telegram"},
      {"facebook", "", "facebook"},
      {"twitter", "", "twitter"},
      {"reddit", "", "reddit"},
      {"twitch", "", "twitch"},
      {"wikipedia", "", "wikipedia"},
      {"browser", "", "browser"},
      // Ids compare exactly, with case: then the name decides.
      {"YouTube", "Some Site", "custom"},
      {"YouTube", "YouTube", "youtube"},
      {"custom_1a2b3c4d", "YouTube Music", "ytmusic"},
      {"custom_1a2b3c4d", "Music", "custom"},
      {"custom_1a2b3c4d", "My YouTube", "youtube"},
      {"custom_1a2b3c4d", "Insta Stories", "instagram"},
      {"custom_1a2b3c4d", "FB", "facebook"},
      {"custom_1a2b3c4d", "fb page", "custom"},
      {"custom_1a2b3c4d", "Facebook Groups", "facebook"},
      {"custom_1a2b3c4d", "X", "twitter"},
      {"custom_1a2b3c4d", "Box / Files", "twitter"},
      {"custom_1a2b3c4d", "Twitter Lite", "twitter"},
      {"custom_1a2b3c4d", "Xbox", "custom"},
      // The messenger rule comes before the microblog rule.
      {"custom_1a2b3c4d", "Telegram X", "telegram"},
      {"custom_1a2b3c4d", "old.reddit", "reddit"},
      {"custom_1a2b3c4d", "Twitch TV", "twitch"},
      {"custom_1a2b3c4d", "Wikihow", "wikipedia"},
      {"custom_1a2b3c4d", "Web Browser", "browser"},
      {"", "", "custom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " / " + c.name);
    EXPECT_EQ(BrandAppIconView::key(c.id, c.name), c.key);
    // The member form must agree with the static one, whatever the other fields hold.
    EXPECT_EQ((BrandAppIconView{c.id, c.name, "globe", {}, 42, ""}.key()), c.key);
  }
}

// This asks only whether the address parses. The ftp address counts as remote here, although the
// cache test below shows that loading one gives no image.
TEST(BrandAppIconViewKey, RemoteIconOnlyForAParsableAddress) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false}, {"not a url", false}, {"https://example.com/i.png", true}, {"ftp://example.com/i.png", true}};
  for (const auto& [url, remote] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ((BrandAppIconView{"youtube", "YouTube", "", {}, 42, url}.hasRemoteIcon()), remote);
  }
}

using testing::pngOf;

// Loads through `cache` and waits for the answer.
platform::ImageSurface loadAndWait(RemoteIconCache& cache, const std::string& url) {
  // A separate flag is needed because a null image is a valid answer, the one a failed load gives.
  bool answered = false;
  platform::ImageSurface result;
  cache.load(url, [&](platform::ImageSurface image) {
    answered = true;
    result = std::move(image);
  });
  EXPECT_TRUE(testing::runUntil([&] { return answered; }));
  return result;
}

TEST(RemoteIcons, LoadedFromALocalServerAndCached) {
  // The server is declared before the session and the cache, so it is destroyed after them.
  testing::LocalHttpServer server;
  server.addPage("/icon.png", pngOf(16, 8, 0, 1, 0), "image/png");
  server.addPage("/text.png", "this is no image", "image/png");
  server.addHandler("/missing.png", [](const std::string&, const std::string&) {
    // The body is a valid PNG, so the status alone can be the reason for refusing it.
    return testing::LocalHttpServer::Response{404, "image/png", pngOf(4, 4, 1, 0, 0)};
  });
  platform::HttpSession http;
  RemoteIconCache cache(http, 2);

  platform::ImageSurface image = loadAndWait(cache, server.url("/icon.png"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(image.get()), 16);
  EXPECT_EQ(cairo_image_surface_get_height(image.get()), 8);
  // Opaque green, premultiplied ARGB.
  cairo_surface_flush(image.get());
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image.get())), 0xff00ff00u);
  // A second load comes from memory.
  EXPECT_NE(loadAndWait(cache, server.url("/icon.png")), nullptr);
  // Still one request after two loads, so the second answer did not come from the server.
  EXPECT_EQ(server.requestCount("/icon.png"), 1);

  // Failures give nothing and are not kept; a body that is no image, an
  // error status (even with an image body), and addresses that are not
  // http or https never reach the network.
  for (const std::string& url : {server.url("/text.png"), server.url("/missing.png"),
                                 std::string("ftp://127.0.0.1/icon.png"), std::string("file:///etc/passwd"),
                                 std::string("data:image/png;base64,AAAA"), std::string("not a url")}) {
    SCOPED_TRACE(url);
    // The failure must be reported as well as not stored: loadAndWait also fails if the callback
    // never runs.
    EXPECT_EQ(loadAndWait(cache, url), nullptr);
    EXPECT_EQ(cache.cached(url), nullptr);
  }
  // Only /icon.png is held after the six failed loads.
  EXPECT_EQ(RemoteIconCacheProbe::size(cache), 1u);
}

// The cache holds two entries. Loading a, b and c in turn leaves b and c, so a, the oldest, is
// gone.
TEST(RemoteIcons, OverlappingLoadsShareOneRequestAndTheOldestIsDropped) {
  testing::LocalHttpServer server;
  for (const char* path : {"/a.png", "/b.png", "/c.png"}) server.addPage(path, pngOf(2, 2, 0, 0, 1), "image/png");
  platform::HttpSession http;
  RemoteIconCache cache(http, 2);
  int answers = 0;
  // The main loop does not run between these calls, so the first request is still open when the
  // other two ask for the same address.
  for (int i = 0; i < 3; ++i) {
    // Only real images are counted, so the wait for three answers also proves that no caller got
    // null.
    cache.load(server.url("/a.png"), [&](platform::ImageSurface image) { answers += image ? 1 : 0; });
  }
  ASSERT_TRUE(testing::runUntil([&] { return answers == 3; }));
  EXPECT_EQ(server.requestCount("/a.png"), 1);
  ASSERT_NE(loadAndWait(cache, server.url("/b.png")), nullptr);
  ASSERT_NE(loadAndWait(cache, server.url("/c.png")), nullptr);
  EXPECT_EQ(RemoteIconCacheProbe::size(cache), 2u);
  EXPECT_EQ(cache.cached(server.url("/a.png")), nullptr);
  EXPECT_NE(cache.cached(server.url("/c.png")), nullptr);
}

// The RGBA of a rendered pixel, as one number (0xRRGGBBAA).
std::uint32_t rgba(const testing::Picture& picture, int x, int y) {
  testing::Picture::Pixel p = picture.at(x, y);
  // Each channel is widened to unsigned before the shift, since 255 shifted by 24 would not fit a
  // signed int. Opaque red (255, 0, 0, 255) becomes 0xff0000ff.
  return (std::uint32_t(p.r) << 24) | (std::uint32_t(p.g) << 16) | (std::uint32_t(p.b) << 8) | std::uint32_t(p.a);
}

TEST(BrandAppIconViewWidget, ShowsTheTileUntilTheRemoteIconLoads) {
  ASSERT_TRUE(testing::ensureDisplayTestEnvironment()) << "no display: run under xvfb-run -a dbus-run-session";
  testing::LocalHttpServer server;
  server.addPage("/icon.png", pngOf(8, 8, 0, 1, 0), "image/png");
  server.holdRequests("/slow.png");  // stays loading
  server.addPage("/broken.png", "no image", "image/png");
  platform::HttpSession http;
  RemoteIconCache cache(http);
  testing::TestWindow window;
  auto icon = [&](const char* id, const char* path) {
    // The id doubles as the name, and the side is 60, the size the pixel checks below rely on.
    return BrandAppIconView{id, id, "globe", {}, 60, server.url(path)}.makeWidget(cache);
  };
  GtkWidget* loading = icon("youtube", "/slow.png");
  GtkWidget* loaded = icon("youtube", "/icon.png");
  GtkWidget* broken = icon("telegram", "/broken.png");
  GtkWidget* mark = GoogleGMarkView{60}.makeWidget();
  for (GtkWidget* widget : {loading, loaded, broken, mark}) window.add(widget);
  gtk_window_present(window.window());
  ASSERT_TRUE(testing::runUntil([&] {
    // Every widget laid out at its size, so each render below has pixels to read.
    for (GtkWidget* widget : {loading, loaded, broken, mark})
      if (gtk_widget_get_width(widget) != 60 || gtk_widget_get_height(widget) != 60) return false;
    // The held and the broken icon can only be waited for by their requests, as neither ever
    // enters the cache. The good one is waited for until it is cached.
    return server.requestCount("/slow.png") == 1 &&
           server.requestCount("/broken.png") == 1 && cache.cached(server.url("/icon.png")) != nullptr;
  }));
  // Lets callbacks that are already queued reach the widgets before any of them is rendered.
  testing::drainMainContext();
  EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(loading)), GTK_ACCESSIBLE_ROLE_IMG);

  // While loading: the drawn red tile, its corner clipped away.
  testing::Picture whileLoading =
      testing::snapshotWidget(loading, testing::screenshotPath("screenshots/brand_icons/widget-loading.png"));
  // The size is asserted before any pixel is read, so the fixed coordinates below are known to lie
  // inside the picture.
  ASSERT_EQ(whileLoading.width, 60);
  ASSERT_EQ(whileLoading.height, 60);
  // Near the top edge and midway across, this point is inside the rounded clip but above the white
  // play mark, so it shows the plain background.
  EXPECT_EQ(rgba(whileLoading, 30, 4), 0xff0000ffu);
  EXPECT_EQ(whileLoading.at(0, 0).a, 0);

  // Loaded: the image fills the clipped square.
  testing::Picture done =
      testing::snapshotWidget(loaded, testing::screenshotPath("screenshots/brand_icons/widget-loaded.png"));
  ASSERT_EQ(done.width, 60);
  ASSERT_EQ(done.height, 60);
  EXPECT_EQ(rgba(done, 30, 4), 0x00ff00ffu);
  // The drawn tile has its white mark at the centre, so green here shows that the image replaces
  // the whole tile and not just its background.
  EXPECT_EQ(rgba(done, 30, 30), 0x00ff00ffu);
  EXPECT_EQ(done.at(0, 0).a, 0);

  // A failed load keeps the tile: the messenger gradient's blue.
  testing::Picture failed =
      testing::snapshotWidget(broken, testing::screenshotPath("screenshots/brand_icons/widget-failed.png"));
  ASSERT_EQ(failed.width, 60);
  ASSERT_EQ(failed.height, 60);
  // The gradient runs from (0.22, 0.74, 0.97) at the top to (0.11, 0.56, 0.85) at the bottom. At 4
  // of 60 pixels down, blue is about 245 and red about 54, well within these limits.
  EXPECT_GT(failed.at(30, 4).b, 200);
  EXPECT_LT(failed.at(30, 4).r, 100);

  testing::Picture g = testing::snapshotWidget(mark, testing::screenshotPath("screenshots/brand_icons/widget-g.png"));
  ASSERT_EQ(g.width, 60);
  ASSERT_EQ(g.height, 60);
  EXPECT_EQ(g.at(0, 0).a, 0);
  // Setting the low four bits makes any channel from 240 to 255 count as 255, so near white
  // passes: 0xfdfdfdff does, while a channel of 0xef does not. The point lies 8 pixels above the
  // centre, in the white space inside the ring.
  EXPECT_EQ(rgba(g, 30, 22) | 0x0f0f0f0fu, 0xffffffffu);
}

TEST(BrandAppIconViewWidget, BundledSymbolsReachTheIconTheme) {
  ASSERT_TRUE(testing::ensureDisplayTestEnvironment()) << "no display: run under xvfb-run -a dbus-run-session";
  GdkDisplay* display = gdk_display_get_default();
  installSymbolIcons(display);
  installSymbolIcons(display);  // once is enough; twice is harmless
  // The lookup uses the theme of the same display the icons were installed for, as GTK keeps one
  // theme per display.
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
  EXPECT_TRUE(gtk_icon_theme_has_icon(theme, iconNameForSymbol("play.rectangle.fill").c_str()));
  EXPECT_TRUE(gtk_icon_theme_has_icon(theme, iconNameForSymbol("paperplane.fill").c_str()));
}

}  // namespace
}  // namespace tirn::runtime
