/*
 * Runs web-clip installs through a DnsShieldManager and examines the profile it serves, above all
 * the icon inside. In most tests a recording launcher captures the address, install() fetches the
 * profile from it, and iconOf() extracts the image. Downloaded icons are checked by their pixels,
 * and the fallback by comparing bytes with renderPlatformIconPNG(). The last test uses the real
 * launcher and the test browser.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "app/services/dns_shield_manager.h"
#include "app/services/http_icon_fetcher.h"
#include "app/services/platform_icon_renderer.h"
#include "platform/http_session.h"
#include "tests/app/services/services_test_support.h"
#include "tests/app/services/test_browser_support.h"
#include "tests/platform/http_test_server_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::services {
namespace {

using namespace std::chrono_literals;
using testing::RecordingLauncher;
using testing::runUntil;
using testing::ScriptedHttpServer;
using testing::TemporaryProfile;

// The colour is written as 0xRRGGBBAA, so 0x00ff00ff is opaque green. The string takes an explicit
// size because PNG data contains zero bytes.
std::string solidPng(int width, int height, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  std::string png(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

// The decoded Icon of a served web-clip profile.
std::string iconOf(const std::string& profile) {
  // Takes the first data element, so the icon must come before any other one in the profile. A
  // profile without such an element gives an empty string.
  auto from = profile.find("<data>");
  auto to = profile.find("</data>");
  if (from == std::string::npos || to == std::string::npos) return {};
  // Six is the length of "<data>". For a tag at 100 and an end tag at 150, the text starts at 106
  // and is 44 characters long.
  std::string text = profile.substr(from + 6, to - from - 6);
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  std::string icon(reinterpret_cast<char*>(bytes), size);
  g_free(bytes);
  return icon;
}

class WebClipInstallTest : public ::testing::Test {
 protected:
  // The bus address points to a socket that does not exist, so no D-Bus connection can come from
  // these settings.
  WebClipInstallTest()
      : defaults_(profile_.defaultsPath()),
        settings_({"unix:path=/nonexistent/tirn-bus", [] { return 1; }}) {}

  // `limits` bounds the download and `image` goes to the manager as its own icon limits, so a test
  // can tighten either one separately.
  std::unique_ptr<DnsShieldManager> makeManager(IconDownloadLimits limits = {}, platform::ImageLimits image = {}) {
    DnsShieldManager::Options options;
    options.handOverHold = 10ms;
    options.iconLimits = image;
    return std::make_unique<DnsShieldManager>(
        DnsShieldManager::Dependencies{tasks_, settings_, defaults_, launcher_.launcher(),
                                       httpIconFetcher(session_, limits), [] {}},
        options);
  }

  // Installs `platform` and returns the profile the launched address serves.
  std::optional<std::string> install(DnsShieldManager& manager, const runtime::TirnPlatform& platform) {
    // Empty until the callback runs, which keeps "no answer yet" apart from an answer of false.
    // The result is nullopt on a timeout, a hand-over that did not start, any number of launches
    // other than one, or a failed fetch.
    std::optional<bool> started;
    std::size_t before = launcher_.opened().size();
    manager.installWebClipProfile(platform, [&](bool s) { started = s; });
    if (!runUntil([&] { return started.has_value(); }, 20s) || !*started) return std::nullopt;
    if (launcher_.opened().size() != before + 1) return std::nullopt;
    auto reply = testing::fetchReply(testing::portOf(launcher_.opened().back()));
    if (!reply) return std::nullopt;
    return testing::bodyOf(*reply);
  }

  // Declared first because defaults_ is built from its path; members are built in this order and
  // destroyed in reverse, so the folder outlasts the defaults.
  TemporaryProfile profile_;
  platform::UserDefaults defaults_;
  platform::ResolvedDnsSettings settings_;
  platform::FakeBackgroundTasks tasks_;
  platform::HttpSession session_;
  RecordingLauncher launcher_;
};

runtime::TirnPlatform platformWithIcon(const std::string& iconUrl) {
  runtime::TirnPlatform p;
  p.id = "custom_abc.1";
  p.name = "My Site";
  p.urlString = "https://site.test/";
  p.iconUrl = iconUrl;
  return p;
}

TEST_F(WebClipInstallTest, ADownloadedImageIsStretchedOverTheWholeSquare) {
  ScriptedHttpServer server;
  // Twice as wide as high, so the shape tells the two ways of scaling apart. Stretching to 180 by
  // 180 fills the square, while fitting would give 180 by 90 and leave the top and bottom 45 rows
  // without green.
  server.reply("/wide.png", {.contentType = "image/png", .body = solidPng(60, 30, 0x00ff00ff)});
  auto manager = makeManager();
  auto profile = install(*manager, platformWithIcon(server.url("/wide.png")));
  ASSERT_TRUE(profile);
  // The dot of "custom_abc.1" is dropped from the file name, while the underscore stays.
  EXPECT_EQ(launcher_.opened().back().substr(launcher_.opened().back().rfind('/')), "/tirn-custom_abc1.mobileconfig");
  EXPECT_TRUE(testing::xmllintAccepts(*profile));
  std::string icon = iconOf(*profile);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon.data()), icon.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  // The loader owns this pixbuf, so it is not released separately and the loader must live until
  // the pixels have been read.
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_TRUE(pixbuf);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 180);
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 180);
  // Green from the top edge to the bottom one: stretched, not fitted.
  for (int y : {0, 90, 179}) {
    // Rows may be padded, so the row offset uses the rowstride and not width times channels. The
    // column is the middle one, 90.
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + 90 * gdk_pixbuf_get_n_channels(pixbuf);
    EXPECT_EQ(p[0], 0) << y;
    EXPECT_EQ(p[1], 255) << y;
  }
  g_object_unref(loader);
  testing::writeFile("web-clip-icons/downloaded-wide.png", icon);
  EXPECT_EQ(server.requestCount("/wide.png"), 1);
}

TEST_F(WebClipInstallTest, AnythingButASoundImageWithinTheLimitsGivesTheDrawnIcon) {
  ScriptedHttpServer server;
  std::string png = solidPng(64, 64, 0xff0000ff);
  server.reply("/page.html", {.status = 404, .contentType = "text/html", .body = "<html><body>Not found</body></html>"});
  server.reply("/cut.png", {.contentType = "image/png", .body = png.substr(0, png.size() / 2)});
  // The image at the front is sound; the 200 KiB of zeros behind it take the file over the 100 KiB
  // cap.
  server.reply("/huge-file.png", {.contentType = "image/png", .body = png + std::string(200 * 1024, '\0')});
  // 1200 by 1000 is 1,200,000 pixels, against a cap of 1,000,000.
  server.reply("/huge-picture.png", {.contentType = "image/png", .body = solidPng(1200, 1000, 0xff0000ff)});
  server.reply("/silent.png", {.behaviour = ScriptedHttpServer::Behaviour::kSilent});
  server.reply("/drip.png", {.behaviour = ScriptedHttpServer::Behaviour::kDrip, .dripInterval = 20ms});
  // The deadline is what ends the silent and the dripping download, so those cases take about half
  // a second each.
  IconDownloadLimits limits{.maxBytes = 100 * 1024, .deadline = 500ms};
  platform::ImageLimits image{.maxBytes = 100 * 1024, .maxPixels = 1000 * 1000};
  auto manager = makeManager(limits, image);
  struct Case {
    const char* name;
    std::string url;
    bool requested;
  };
  const Case cases[] = {
      {"an HTML error page", server.url("/page.html"), true},
      {"a truncated image", server.url("/cut.png"), true},
      {"a file over the size cap", server.url("/huge-file.png"), true},
      {"a picture over the pixel cap", server.url("/huge-picture.png"), true},
      {"a server that never answers", server.url("/silent.png"), true},
      {"a body that never ends", server.url("/drip.png"), true},
      {"a refused connection", "http://127.0.0.1:1/x.png", false},
      {"a file address", "file:///etc/hostname", false},
      {"not an address", "not a url", false},
      {"an empty address", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto platform = platformWithIcon(c.url);
    auto started = std::chrono::steady_clock::now();
    auto profile = install(*manager, platform);
    ASSERT_TRUE(profile);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // Relies on the renderer giving the same bytes for the same platform. Comparing inside
    // EXPECT_TRUE keeps binary PNG data out of a failure message.
    EXPECT_TRUE(iconOf(*profile) == renderPlatformIconPNG(platform)) << "the drawn icon";
  }
  // Exactly one request each: the drawn icon followed a real attempt, and a failed download is not
  // repeated.
  for (const char* path : {"/page.html", "/cut.png", "/huge-file.png", "/huge-picture.png", "/silent.png", "/drip.png"})
    EXPECT_EQ(server.requestCount(path), 1) << path;
}

TEST_F(WebClipInstallTest, WithoutAnIconAddressTheDrawnIconIsServedAndThePersistedFlagIsUntouched) {
  runtime::TirnPlatform p;
  p.id = "youtube";
  p.name = "YouTube";
  p.urlString = "https://m.youtube.com/";
  auto manager = makeManager();
  int publications = 0;
  // Both observers feed one counter, so zero means that neither value was published during the
  // install.
  auto s1 = manager->isEnabled.observe([&](const bool&) { ++publications; });
  auto s2 = manager->statusMessage.observe([&](const std::string&) { ++publications; });
  auto profile = install(*manager, p);
  ASSERT_TRUE(profile);
  EXPECT_TRUE(iconOf(*profile) == renderPlatformIconPNG(p));
  EXPECT_EQ(publications, 0);
  EXPECT_FALSE(defaults_.value(DnsShieldManager::kProfileInstalledKey));
}

TEST_F(WebClipInstallTest, TheSheetLearnsWhenTheHandOverDidNotStart) {
  // The launcher now reports failure. The callback must still come, with false, or the sheet would
  // wait for an answer.
  launcher_.launches = false;
  auto manager = makeManager();
  std::optional<bool> started;
  manager->installWebClipProfile(platformWithIcon(""), [&](bool s) { started = s; });
  ASSERT_TRUE(runUntil([&] { return started.has_value(); }));
  EXPECT_FALSE(*started);
}

// The web clip through the real launch path: the test's browser fetches it.
TEST_F(WebClipInstallTest, TheRealBrowserFetchesTheWebClipWithItsIcon) {
  // Stops the test here if the entry is not the default, since the launch below would otherwise go
  // to whatever browser the machine has.
  ASSERT_TRUE(testing::TestBrowser::isDefaultHandler());
  // Must exist before the launch, because the script learns its target folder from the environment
  // it inherits.
  testing::TestBrowser browser;
  DnsShieldManager::Options options;
  options.handOverHold = 10ms;
  // The icon fetcher is left empty; the platform below has no icon address, so the drawn icon is
  // expected.
  DnsShieldManager manager({tasks_, settings_, defaults_, platform::defaultUriLauncher(), {}, [] {}}, options);
  runtime::TirnPlatform p;
  p.id = "reddit";
  // The name contains characters that XML reserves. They must be escaped in the profile, and the
  // plist parser at the end must return them unchanged.
  p.name = "A&B<C>";
  p.urlString = "https://www.reddit.com/?a=1&b=2";
  std::optional<bool> started;
  manager.installWebClipProfile(p, [&](bool s) { started = s; });
  auto fetches = browser.waitForFetches(1);
  ASSERT_EQ(fetches.size(), 1u);
  ASSERT_TRUE(runUntil([&] { return started.has_value(); }));
  EXPECT_TRUE(*started);
  EXPECT_NE(fetches[0].url.find("/tirn-reddit.mobileconfig"), std::string::npos);
  EXPECT_TRUE(testing::xmllintAccepts(fetches[0].body));
  EXPECT_TRUE(iconOf(fetches[0].body) == renderPlatformIconPNG(p));
  auto label = testing::runPython("import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['PayloadContent'][0]['Label'])",
                                  fetches[0].body);
  ASSERT_TRUE(label);
  // The final newline is added by Python's print and is not part of the label.
  EXPECT_EQ(*label, "A&B<C>\n");
}

}  // namespace
}  // namespace tirn::services
