#include "platform/cookie_store.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/platform/web_view_support.h"

namespace tirn::platform {
namespace {

using testing::runUntil;

class CookieStoreTest : public testing::WebViewTest {};

TEST_F(CookieStoreTest, CookiesAreAddedReadAndDeleted) {
  const Cookie cookie{".example.com", "session", "abc", "/"};
  bool added = false;
  addCookie(session(), cookie, [&] { added = true; });
  ASSERT_TRUE(runUntil([&] { return added; }));
  std::optional<std::vector<Cookie>> read;
  allCookies(session(), [&](std::vector<Cookie> cookies) { read = std::move(cookies); });
  ASSERT_TRUE(runUntil([&] { return read.has_value(); }));
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].domain, ".example.com");
  EXPECT_EQ((*read)[0].name, "session");
  EXPECT_EQ((*read)[0].value, "abc");

  bool deleted = false;
  deleteCookie(session(), cookie, [&] { deleted = true; });
  ASSERT_TRUE(runUntil([&] { return deleted; }));
  read.reset();
  allCookies(session(), [&](std::vector<Cookie> cookies) { read = std::move(cookies); });
  ASSERT_TRUE(runUntil([&] { return read.has_value(); }));
  EXPECT_TRUE(read->empty());
}

// The engine's pending request holds the cookie manager, whose end reads
// the session's data manager: a session that goes away while requests are
// in flight must still end after them (it used to crash the process when
// the answers came).
TEST_F(CookieStoreTest, RequestsInFlightOutliveTheirSessionSafely) {
  int answered = 0;
  {
    WebSession early(profile().directories());
    for (int i = 0; i < 8; ++i) {
      addCookie(early, {".example.com", "n" + std::to_string(i), "v"}, [&] { ++answered; });
      allCookies(early, [&](std::vector<Cookie>) { ++answered; });
    }
  }
  ASSERT_TRUE(runUntil([&] { return answered == 16; }));
  testing::drainMainContext();
  // A later session of the same profile works as before.
  std::optional<std::vector<Cookie>> read;
  allCookies(session(), [&](std::vector<Cookie> cookies) { read = std::move(cookies); });
  ASSERT_TRUE(runUntil([&] { return read.has_value(); }));
}

}  // namespace
}  // namespace tirn::platform
