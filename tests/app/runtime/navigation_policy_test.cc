/*
 * Runs tables of addresses through decideNavigation and skipsCosmeticStyle, and a scripted series
 * of times through CrashReloadThrottle. The two address functions get everything they need as
 * arguments, so each table row is one independent call with its expected answer beside it. The
 * throttle keeps state between calls, so its steps have to run in the order written. No page is
 * loaded and no real time passes.
 */
#include "app/runtime/navigation_policy.h"

#include <gtest/gtest.h>

namespace tirn::runtime {
namespace {

using Kind = NavigationDecision::Kind;

TEST(NavigationPolicyTest, DecidesNavigations) {
  struct Case {
    const char* url;
    NavigationFrame frame;
    Kind kind;
    // The address expected in decision.url. It is empty for kAllow and kCancel alike, so a
    // decision that carries an address without kLoadInstead fails.
    const char* target;
  };
  const NavigationFrame main = NavigationFrame::kMainFrame;
  const NavigationFrame sub = NavigationFrame::kSubframe;
  // In the first row the raw "&" ends the value before decoding, so "h=x" is dropped, while the
  // encoded "%3F" and "%3D" become the "?" and "=" of the target. Scheme and host match in either
  // case, but the store path does not: "/STORE/APPS/details" is allowed.
  const Case cases[] = {
      // Redirectors: unwrapped for the whole view only.
      {"https://l.facebook.com/l.php?u=https%3A%2F%2Fnews.example%2Fa%3Fb%3D1&h=x", main, Kind::kLoadInstead,
       "https://news.example/a?b=1"},
      {"https://lm.facebook.com/l.php?u=http%3A%2F%2Fnews.example%2F", main, Kind::kLoadInstead,
       "http://news.example/"},
      {"https://l.instagram.com/?u=https%3A%2F%2Fshop.example%2F&e=1", main, Kind::kLoadInstead,
       "https://shop.example/"},
      {"https://l.facebook.com/l.php?u=https%3A%2F%2Fnews.example%2F", sub, Kind::kAllow, ""},
      {"https://l.facebook.com/l.php?u=https%3A%2F%2Ffirst.example%2F&u=https%3A%2F%2Fsecond.example%2F", main,
       Kind::kLoadInstead, "https://first.example/"},
      // Not unwrapped: no "u", an empty one, a non-web target, a look-alike host.
      {"https://l.facebook.com/l.php?h=1", main, Kind::kAllow, ""},
      {"https://l.facebook.com/l.php?u=", main, Kind::kAllow, ""},
      {"https://l.facebook.com/l.php?u=mailto%3Ame%40example.com", main, Kind::kAllow, ""},
      {"https://l.facebook.com/l.php?u=tel%3A123", main, Kind::kAllow, ""},
      {"https://l.facebook.com.evil.example/l.php?u=https%3A%2F%2Fa.example%2F", main, Kind::kAllow, ""},
      {"https://xl.facebook.com/l.php?u=https%3A%2F%2Fa.example%2F", main, Kind::kAllow, ""},
      // Schemes.
      {"https://www.example.com/", main, Kind::kAllow, ""},
      {"HTTP://WWW.EXAMPLE.COM/", main, Kind::kAllow, ""},
      {"about:blank", sub, Kind::kAllow, ""},
      {"blob:https://www.example.com/1234", sub, Kind::kAllow, ""},
      {"data:text/html,hi", sub, Kind::kAllow, ""},
      {"javascript:void(0)", main, Kind::kAllow, ""},
      {"tel:+15551234", main, Kind::kCancel, ""},
      {"mailto:me@example.com", main, Kind::kCancel, ""},
      {"itms-apps://apps.apple.com/app/id1", main, Kind::kCancel, ""},
      {"intent://scan/#Intent;scheme=zxing;end", sub, Kind::kCancel, ""},
      // Store pages.
      {"https://apps.apple.com/us/app/id123", main, Kind::kCancel, ""},
      {"https://itunes.apple.com/app/id123", sub, Kind::kCancel, ""},
      {"https://play.google.com/store/apps/details?id=x", main, Kind::kCancel, ""},
      {"https://play.google.com/store/movies", main, Kind::kAllow, ""},
      {"https://play.google.com/STORE/APPS/details", main, Kind::kAllow, ""},
      {"https://www.apple.com/", main, Kind::kAllow, ""},
  };
  for (const Case& c : cases) {
    // The checks below do not stop the loop, so the address is attached to tell which row failed.
    SCOPED_TRACE(c.url);
    NavigationDecision decision = decideNavigation(c.url, c.frame);
    EXPECT_EQ(decision.kind, c.kind);
    EXPECT_EQ(decision.url, c.target);
  }
}

TEST(NavigationPolicyTest, SkipsStylesOnSignInAndSocialPages) {
  struct Case {
    const char* url;
    bool skipped;
  };
  // The rows pair near misses: x.com's root is skipped but a post on it is not, "/login" on an
  // unrelated host is not, and box.com, which merely ends in "x.com", shows that hosts match at a
  // dot.
  const Case cases[] = {
      {"https://accounts.google.com/signin", true},
      {"https://accounts.google.co.uk/x", true},
      {"https://myaccount.google.com/", true},
      {"https://accounts.youtube.com/accounts/SetSID", true},
      {"https://appleid.apple.com/", true},
      {"https://accountscenter.meta.com/", true},
      {"https://web.telegram.org/k/", true},
      {"https://www.instagram.com/p/1", true},
      {"https://m.facebook.com/home.php", true},
      {"https://www.mojeek.com/search?q=a", true},
      {"https://x.com/", true},
      {"https://x.com/i/flow/login", true},
      {"https://twitter.com/login", true},
      {"https://www.reddit.com/login/", true},
      {"https://www.reddit.com/", true},
      {"https://x.com/someone/status/1", false},
      {"https://www.reddit.com/r/cats/", false},
      {"https://www.youtube.com/watch?v=1", false},
      {"https://box.com/", false},
      {"https://news.example/login", false},
      {"about:blank", false},
      {"data:text/html,x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(skipsCosmeticStyle(c.url), c.skipped);
  }
}

TEST(NavigationPolicyTest, CrashReloadsAtMostOnceInTwoSeconds) {
  using namespace std::chrono_literals;
  // One throttle serves all five calls, since each answer depends on the reloads granted before
  // it.
  CrashReloadThrottle throttle;
  const auto start = CrashReloadThrottle::Clock::time_point{} + 100s;
  EXPECT_TRUE(throttle.shouldReload(start));          // the first always reloads
  EXPECT_FALSE(throttle.shouldReload(start + 1s));
  EXPECT_FALSE(throttle.shouldReload(start + 2s));    // not strictly more than two seconds
  // Measured from the last granted reload at start, not from the refused calls. Counted from the
  // refusal at 2 s, only 1 ms would have passed and this would be refused as well.
  EXPECT_TRUE(throttle.shouldReload(start + 2001ms));
  EXPECT_TRUE(throttle.shouldReload(start + 5001ms)); // three seconds later
}

}  // namespace
}  // namespace tirn::runtime
