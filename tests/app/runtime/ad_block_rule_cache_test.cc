// The compiled rule list through the real web engine's store, and real
// views that carry it.
#include "app/runtime/ad_block_rule_cache.h"

#include <gtest/gtest.h>

#include "tests/app/runtime/blocking_web_view_support.h"

namespace tirn::runtime {
namespace {

using testing::drainMainContext;
using testing::runUntil;

// Serves an article with one picture from a listed host and one from another host. Whether
// blocking worked is read from the server's request counts, not from the page.
class AdBlockRuleCacheTest : public testing::BlockingWebViewTest {
 protected:
  void servePages() {
    server().addPage("/article",
                     "<!doctype html><title>article</title>"
                     "<img src='http://doubleclick.net/pixel.gif'>"
                     "<img src='http://pictures.example/photo.gif'>",
                     "text/html; charset=utf-8", "news.example");
    // The header alone is enough, because the tests count requests and do not look at the decoded
    // picture.
    server().addPage("/pixel.gif", "GIF89a", "image/gif", "doubleclick.net");
    server().addPage("/photo.gif", "GIF89a", "image/gif", "pictures.example");
  }
  int adRequests() { return server().requestCount("doubleclick.net/pixel.gif"); }
  int photoRequests() { return server().requestCount("pictures.example/photo.gif"); }
  // Loads the article again in `view` and waits for its images.
  void reloadArticle(WebKitWebView* view) {
    // Taken before the load, so the wait below is for a new photo request and not satisfied by an
    // earlier one.
    int photos = photoRequests();
    ASSERT_TRUE(testing::loadAndWait(view, "http://news.example/article"));
    ASSERT_TRUE(runUntil([&] { return photoRequests() > photos; }));
    settle(view);
  }
};

TEST_F(AdBlockRuleCacheTest, FirstStartCompilesLaterStartsFindTheListAndConvertNothing) {
  EXPECT_FALSE(ruleCache().cachedRuleList());
  ASSERT_TRUE(preloadRuleList());
  EXPECT_EQ(conversions, 1);
  EXPECT_FALSE(ruleCache().isLoading());
  // Loaded: the next preload returns at once.
  bool done = false;
  // No waiting here: the callback must have run inside the call for the next line to hold.
  ruleCache().preloadIfNeeded([&] { done = true; });
  EXPECT_TRUE(done);

  restartRuleCache();
  ASSERT_TRUE(preloadRuleList());
  EXPECT_EQ(conversions, 1) << "a later start converts nothing";
}

TEST_F(AdBlockRuleCacheTest, PreloadsCloseTogetherShareOneCompilation) {
  int finished = 0;
  ruleCache().preloadIfNeeded([&] { ++finished; });
  EXPECT_TRUE(ruleCache().isLoading());
  // Comes while the first load is still running, so it joins that load. Two callbacks and one
  // conversion are expected, and the list must already be available when this callback runs.
  ruleCache().preloadIfNeeded([&] {
    ++finished;
    EXPECT_TRUE(ruleCache().cachedRuleList());
  });
  // Compiling the whole list can take long, hence the wide limit.
  ASSERT_TRUE(runUntil([&] { return finished == 2; }, std::chrono::seconds(120)));
  EXPECT_EQ(conversions, 1);
}

TEST_F(AdBlockRuleCacheTest, AFailedConversionKeepsNothingAndTheNextPreloadTriesAgain) {
  failConversion = true;
  bool done = false;
  // The callback runs after a failure too, so being called back does not mean that there is a
  // list.
  ruleCache().preloadIfNeeded([&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(ruleCache().cachedRuleList());
  EXPECT_FALSE(ruleCache().isLoading());

  failConversion = false;
  ASSERT_TRUE(preloadRuleList());
  // The failed attempt counts as well: one failed and one successful conversion make 2.
  EXPECT_EQ(conversions, 2);
}

TEST_F(AdBlockRuleCacheTest, AViewWithTheListNeverRequestsAListedHost) {
  servePages();
  ASSERT_TRUE(preloadRuleList());
  auto host = open("news", "http://news.example/article");
  // A count of zero for the advertisement means something only after the page has begun to fetch
  // its pictures, which the photo request shows.
  ASSERT_TRUE(runUntil([&] { return photoRequests() == 1; }));
  settle(host->webView());
  EXPECT_EQ(adRequests(), 0);
}

TEST_F(AdBlockRuleCacheTest, AViewMadeWhileTheListCompilesBlocksOnceItIsAttached) {
  servePages();
  auto host = place(inputs("news", "http://news.example/article"));
  EXPECT_TRUE(ruleCache().isLoading()) << "the view started the load";
  ASSERT_TRUE(runUntil([&] { return ruleCache().cachedRuleList() != nullptr; }, std::chrono::seconds(120)));
  // Lets work queued behind the finished load run, so that the view has the list before it loads
  // again.
  drainMainContext();
  // The first load raced with the compilation and may or may not have asked for the advertisement,
  // so the reload is compared with this count and not with zero.
  int before = adRequests();
  reloadArticle(host->webView());
  EXPECT_EQ(adRequests(), before);
}

TEST_F(AdBlockRuleCacheTest, AViewMadeWhileNoListCouldBeLoadedGetsTheNextOne) {
  servePages();
  failConversion = true;
  auto host = place(inputs("news", "http://news.example/article"));
  ASSERT_TRUE(runUntil([&] { return !ruleCache().isLoading(); }));
  EXPECT_FALSE(ruleCache().cachedRuleList());
  ASSERT_TRUE(runUntil([&] { return photoRequests() == 1; }));
  EXPECT_EQ(adRequests(), 1) << "unprotected while there is no list";

  // A later preload (another view, or the start-up's next attempt) succeeds.
  failConversion = false;
  ASSERT_TRUE(preloadRuleList());
  drainMainContext();
  reloadArticle(host->webView());
  // Still the single request of the unprotected first load: the reload added a photo request but
  // none for the advertisement.
  EXPECT_EQ(adRequests(), 1);
}

}  // namespace
}  // namespace tirn::runtime
