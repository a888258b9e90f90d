/*
 * Loads pages from a local HTTP server in real web views to check where a session keeps website
 * data, what survives clearing its caches, and how it loads pages through a proxy. In the storage
 * tests the page sets its own cookie, and the test reads it back by running a script in the view.
 */
#include "platform/web_session.h"

#include <gtest/gtest.h>

#include "tests/platform/web_view_support.h"

namespace tirn::platform {
namespace {

using testing::evaluate;
using testing::loadAndWait;

class WebSessionTest : public testing::WebViewTest {};

TEST_F(WebSessionTest, KeepsWebsiteDataInTheProfile) {
  // max-age makes this a persistent cookie; without it the cookie would last only for the session
  // and need not reach the disk.
  server().addPage("/", "<!doctype html><script>document.cookie='login=yes; max-age=3600';"
                        "localStorage.setItem('k','v');</script>");
  WebViewPtr view = makeView();
  ASSERT_TRUE(loadAndWait(view.get(), server().url("/")));
  EXPECT_EQ(evaluate(view.get(), "document.cookie").string, "login=yes");
  // The session's data lives under the profile's data folder.
  EXPECT_TRUE(testing::runUntil([&] {
    // Polled, since the file may appear some time after the load has finished.
    return g_file_test((profile().directories().data + "/cookies.sqlite").c_str(), G_FILE_TEST_EXISTS);
  }));
}

TEST_F(WebSessionTest, ClearingCachesKeepsCookiesAndStorage) {
  server().addPage("/", "<!doctype html><script>document.cookie='login=yes; max-age=3600';"
                        "localStorage.setItem('k','v');</script>");
  // This page sets nothing, so a value found here must have survived the clearing and cannot have
  // been written again by the load.
  server().addPage("/check", "<!doctype html><p>check</p>");
  WebViewPtr view = makeView();
  ASSERT_TRUE(loadAndWait(view.get(), server().url("/")));

  bool cleared = false;
  session().clearCachesKeepingLogins([&] { cleared = true; });
  ASSERT_TRUE(testing::runUntil([&] { return cleared; }));

  ASSERT_TRUE(loadAndWait(view.get(), server().url("/check")));
  EXPECT_EQ(evaluate(view.get(), "document.cookie").string, "login=yes");
  EXPECT_EQ(evaluate(view.get(), "localStorage.getItem('k')").string, "v");
}

}  // namespace
}  // namespace tirn::platform

namespace tirn::platform {
namespace {

// Fixture pages under a real site's host name come from the local server,
// which the session uses as its HTTP proxy; nothing leaves the machine.
TEST_F(WebSessionTest, AProxiedSessionServesPagesUnderRealHostNames) {
  server().addPage("/", "<!doctype html><title>fixture video site</title>", "text/html", "m.youtube.com");
  server().addPage("/", "<!doctype html><title>any other host</title>");
  // Must come before the first load, or the host names would be looked up on the real network.
  testing::routeThroughProxy(session(), server().origin());
  WebViewPtr view = makeView();
  ASSERT_TRUE(loadAndWait(view.get(), "http://m.youtube.com/"));
  EXPECT_EQ(evaluate(view.get(), "document.title + ' ' + location.host").string, "fixture video site m.youtube.com");
  ASSERT_TRUE(loadAndWait(view.get(), "http://www.reddit.com/"));
  EXPECT_EQ(evaluate(view.get(), "document.title").string, "any other host");
  // The exact list shows that both loads reached the local server, in order and once each.
  EXPECT_EQ(server().requests(), (std::vector<std::string>{"m.youtube.com/", "www.reddit.com/"}));
}

}  // namespace
}  // namespace tirn::platform
