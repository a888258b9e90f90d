/*
 * Sends deep links through the router to a launcher, which looks the id up in the store, takes a
 * web view from the pool and passes it to showView. The fixture registers one page of the local
 * server as a custom platform, so the load stays on the test machine. A link stays pending in the
 * router until a launcher takes it, so the tests cover a launcher that is already there, one
 * created later and none at all.
 */
#include "app/runtime/platform_launcher.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/platform/web_view_support.h"

namespace tirn::runtime {
namespace {

class PlatformLauncherTest : public testing::WebViewTest {
 protected:
  void SetUp() override {
    testing::WebViewTest::SetUp();
    defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
    store_ = std::make_unique<PlatformStore>(*defaults_);
    server().addPage("/site", "<!doctype html><title>local site</title>");
    store_->addCustomPlatform("Local", server().url("/site"), "", "globe", "green");
    pool_ = std::make_unique<WebViewPool>(session(), audio_, nowPlaying_);
  }
  void TearDown() override {
    // The pool goes before the base fixture is torn down. Left to the member destructors, its
    // views would outlive that step.
    pool_.reset();
    testing::WebViewTest::TearDown();
  }
  // SetUp appends its entry after the built-in ones, so the last element is the local site.
  const TirnPlatform& local() const { return store_->platforms.get().back(); }

  platform::AudioSession audio_;
  platform::NowPlayingCenter nowPlaying_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<PlatformStore> store_;
  std::unique_ptr<WebViewPool> pool_;
  AppDeepLinkRouter router_;
};

TEST_F(PlatformLauncherTest, ADeepLinkOpensTheEntryWhoseIdMatchesIgnoringCase) {
  PlatformLauncher launcher(*store_, router_, *pool_);
  std::vector<std::string> shown;
  launcher.showView = [&](platform::WebView* view, const TirnPlatform& platform) {
    shown.push_back(platform.id);
    window().add(GTK_WIDGET(view));
  };
  std::string id = local().id;  // "custom_" + upper-case hex
  // The scheme is in upper case and the id in lower case, yet the checks below expect the id as
  // the store spells it.
  router_.handle("TIRN://open/" + platform::lowercased(id));

  EXPECT_FALSE(router_.pendingPlatformId.get()) << "taken";
  EXPECT_EQ(shown, std::vector<std::string>{id});
  EXPECT_EQ(launcher.selectedPlatformId.get(), id);
  platform::WebView* view = pool_->webView(id);
  ASSERT_NE(view, nullptr);
  // The title is null or still empty until the page has loaded, so the main loop runs until it
  // arrives.
  EXPECT_TRUE(testing::runUntil([&] {
    const char* title = webkit_web_view_get_title(view);
    return title && std::string(title) == "local site";
  }));

  // Opening it again takes the pooled view: no second load.
  router_.handle("tirn://" + id);
  EXPECT_EQ(pool_->webView(id), view);
  EXPECT_EQ(server().requestCount("/site"), 1);
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(PlatformLauncherTest, TakesALinkPendingBeforeItAndDropsUnknownIds) {
  router_.handle("tirn://open/" + local().id);
  std::vector<std::string> shown;
  {
    PlatformLauncher launcher(*store_, router_, *pool_);
    EXPECT_FALSE(router_.pendingPlatformId.get());
    // The constructor took the waiting link before showView could be set, so the selection is the
    // visible sign of it.
    EXPECT_EQ(launcher.selectedPlatformId.get(), local().id);
    launcher.showView = [&](platform::WebView*, const TirnPlatform& platform) { shown.push_back(platform.id); };
    router_.handle("tirn://open/no-such-platform");
    // The extra path part keeps this from matching, although the id in front of it exists.
    router_.handle("tirn://open/" + local().id + "/extra");
    EXPECT_FALSE(router_.pendingPlatformId.get()) << "dropped without a message";
    EXPECT_TRUE(shown.empty());
  }
  // Without a launcher the link waits.
  router_.handle("tirn://reddit");
  EXPECT_EQ(router_.pendingPlatformId.get(), "reddit");
}

}  // namespace
}  // namespace tirn::runtime
