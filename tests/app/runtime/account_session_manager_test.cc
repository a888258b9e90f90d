// Account detection through the real cookie manager of a test session.
#include "app/runtime/account_session_manager.h"

#include <gtest/gtest.h>

#include "platform/cookie_store.h"
#include "tests/platform/cookie_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::runtime {
namespace {

using testing::runUntil;

// Adds an AccountSessionManager and its own UserDefaults to the web view fixture. The manager is
// made lazily, so that a test can put cookies and a stored address in place before the first
// refresh reads them.
class AccountSessionManagerTest : public testing::WebViewTest {
 protected:
  void SetUp() override {
    testing::WebViewTest::SetUp();
    testing::routeThroughProxy(session(), server().origin());
    defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
  }
  void TearDown() override {
    // The manager was handed the defaults and the session by reference, so it goes first, then the
    // defaults, and the base fixture is torn down last.
    manager_.reset();
    defaults_.reset();
    testing::WebViewTest::TearDown();
  }

  // Made on first use; its own first refresh has answered on return.
  AccountSessionManager& manager() {
    if (!manager_) {
      manager_ = std::make_unique<AccountSessionManager>(session(), *defaults_);
      int answers = 0;
      // Counts notifications instead of looking at the value, because an answer of false is an
      // answer too.
      platform::Subscription counting = manager_->isGoogleSignedIn.observe([&](const bool&) { ++answers; });
      EXPECT_TRUE(runUntil([&] { return answers == 1; }));
    }
    return *manager_;
  }
  // A failed ASSERT here returns from this helper and not from the test that called it.
  void addCookie(const platform::Cookie& cookie) {
    ASSERT_TRUE(testing::addCookieAndWait(session(), cookie));
  }
  void deleteCookie(const platform::Cookie& cookie) {
    ASSERT_TRUE(testing::deleteCookieAndWait(session(), cookie));
  }
  // Refreshes and waits for its answer.
  bool refresh(platform::WebView* view = nullptr) {
    // Must come before the observer below: on first use it also runs the manager's own first
    // refresh, which would otherwise be counted as the answer to this one.
    AccountSessionManager& accounts = manager();
    int answers = 0;
    platform::Subscription counting = accounts.isGoogleSignedIn.observe([&](const bool&) { ++answers; });
    // Started after observing, so an answer that comes during the call is counted as well.
    accounts.refreshSessionState(view);
    EXPECT_TRUE(runUntil([&] { return answers == 1; }));
    return manager().isGoogleSignedIn.get();
  }

  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<AccountSessionManager> manager_;
};

TEST_F(AccountSessionManagerTest, ReadsTheSessionFromTheCookieStore) {
  struct Case {
    platform::Cookie cookie;
    bool signedIn;
  };
  const Case cases[] = {
      {{".google.com", "SID", "abc"}, true},
      {{".youtube.com", "__Secure-3PSID", "abc"}, true},
      {{".google.co.uk", "HSID", "abc"}, true},
      {{".google.com", "SID", ""}, false},
      {{".google.attacker.example", "SID", "abc"}, false},
      {{".mygoogle.example", "SID", "abc"}, false},
      {{".example.com", "SID", "abc"}, false},
      {{".google.com", "PREF", "abc"}, false},
  };
  // Each row removes its cookie again. If the first row's SID stayed, the later rows that expect
  // false would be signed in through it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookie.domain + " " + c.cookie.name);
    addCookie(c.cookie);
    EXPECT_EQ(refresh(), c.signedIn);
    deleteCookie(c.cookie);
  }
}

TEST_F(AccountSessionManagerTest, SigningOutClearsTheStoredAddress) {
  // Stored before the manager exists, so the address expected below can have come from nowhere but
  // the defaults.
  defaults_->set(AccountSessionManager::kEmailKey, "ann@example.com");
  // Also needed before manager() is first called: its first refresh would otherwise find nobody
  // signed in and the stored address would be cleared.
  addCookie({".google.com", "SAPISID", "abc"});
  EXPECT_EQ(manager().googleEmail.get(), "ann@example.com");
  EXPECT_TRUE(refresh());
  EXPECT_EQ(manager().googleEmail.get(), "ann@example.com");

  deleteCookie({".google.com", "SAPISID", "abc"});
  EXPECT_FALSE(refresh());
  EXPECT_EQ(manager().googleEmail.get(), "");
  EXPECT_FALSE(defaults_->value(AccountSessionManager::kEmailKey));
}

TEST_F(AccountSessionManagerTest, ReadsTheAddressFromAnAccountPage) {
  addCookie({".google.com", "SID", "abc"});
  // Holds two different addresses, one in the label and one in the page configuration, so the
  // result shows which is preferred.
  server().addPage("/", "<!doctype html><title>account</title>"
                        "<a aria-label='Google Account: Ann (ann.lee@example.com)' href='#'>A</a>"
                        "<script>window.ytcfg = {data_: {EMAIL: 'other@example.com'}};</script>",
                   "text/html; charset=utf-8", "myaccount.google.com");
  server().addPage("/", "<!doctype html><title>look-alike</title><a title='x@evil.example'>x</a>",
                   "text/html; charset=utf-8", "google.attacker.example");
  platform::WebViewPtr view = makeView();

  ASSERT_TRUE(testing::loadAndWait(view.get(), "http://google.attacker.example/"));
  // The cookie decides the sign-in state, so this is true on the look-alike page as well, while
  // the address in that page's title must not be taken.
  EXPECT_TRUE(refresh(view.get()));
  EXPECT_TRUE(testing::evaluate(view.get(), "1").ok);  // a script run there would have answered by now
  testing::drainMainContext();
  EXPECT_EQ(manager().googleEmail.get(), "");

  ASSERT_TRUE(testing::loadAndWait(view.get(), "http://myaccount.google.com/"));
  EXPECT_TRUE(refresh(view.get()));
  // The address is read from the page by script and can arrive after the sign-in answer refresh()
  // waited for.
  ASSERT_TRUE(runUntil([&] { return !manager().googleEmail.get().empty(); }));
  EXPECT_EQ(manager().googleEmail.get(), "ann.lee@example.com");
  EXPECT_EQ(defaults_->value(AccountSessionManager::kEmailKey), nlohmann::json("ann.lee@example.com"));
}

// No element of this page carries an address, which leaves the configuration object as the source.
TEST_F(AccountSessionManagerTest, ThePageConfigurationIsTheLastCandidate) {
  addCookie({".youtube.com", "SID", "abc"});
  server().addPage("/", "<!doctype html><title>yt</title><p>nothing here</p>"
                        "<script>window.ytcfg = {data_: {EMAIL: 'viewer@example.com'}};</script>",
                   "text/html; charset=utf-8", "www.youtube.com");
  platform::WebViewPtr view = makeView();
  ASSERT_TRUE(testing::loadAndWait(view.get(), "http://www.youtube.com/"));
  EXPECT_TRUE(refresh(view.get()));
  ASSERT_TRUE(runUntil([&] { return !manager().googleEmail.get().empty(); }));
  EXPECT_EQ(manager().googleEmail.get(), "viewer@example.com");
}

}  // namespace
}  // namespace tirn::runtime
