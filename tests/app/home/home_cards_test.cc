/*
 * Checks the wording the account card and the update card show for each state. The functions under
 * test take that state as arguments and return text, so no model or widget is built. The account
 * card goes through a table of cases, the update card through single calls.
 */
#include "app/home/home_cards.h"

#include <gtest/gtest.h>

#include "app/home/app_build_info.h"

namespace tirn::home {
namespace {

TEST(HomeCardsTest, AccountCardByState) {
  struct Case {
    bool signedIn;
    const char* email;
    const char* title;
    const char* detail;
    const char* button;
    const char* symbol;
  };
  for (const Case& c : std::vector<Case>{
           {true, "me@example.com", "Gmail Account Connected", "me@example.com \u2022 Synced across apps",
            "Manage / Sign Up", "checkmark.seal.fill"},
           {true, "", "Gmail Account Connected", "Signed in & synced across YouTube, YT Music & Apps",
            "Manage / Sign Up", "checkmark.seal.fill"},
           {false, "me@example.com", "Master Gmail Auto-Login",
            "Sign in once to share Gmail across YouTube, YT Music & apps", "Sign In / Sign Up",
            "person.crop.circle.badge.checkmark"},
       }) {
    SCOPED_TRACE(::testing::Message() << c.signedIn << " " << c.email);
    AccountCardLook look = accountCardLook(c.signedIn, c.email);
    EXPECT_EQ(look.title, c.title);
    EXPECT_EQ(look.detail, c.detail);
    EXPECT_EQ(look.button, c.button);
    EXPECT_EQ(look.symbol, c.symbol);
    // The flag follows signedIn alone: the signed-in row with an empty email still expects a
    // single line.
    EXPECT_EQ(look.detailSingleLine, c.signedIn);
  }
}

TEST(HomeCardsTest, UpdateCardTexts) {
  EXPECT_EQ(checkUpdateLabel(true), "Checking...");
  EXPECT_EQ(checkUpdateLabel(false), "Check Update");
  EXPECT_EQ(copyLinkLabel(false), "Copy Link");
  EXPECT_EQ(copyLinkLabel(true), "Copied \u2713");
  EXPECT_EQ(updateCardHeadline("v2.2 (7)"), "Share & App Updates (v2.2 (7))");
  // The build is never older than the default configuration's published one.
  EXPECT_GE(currentBuildNumber(), 7);
  // rfind from position 0 can match only at the very start, so this is a prefix test: "v2.2 (7)"
  // gives 0, while a label with its v further in gives npos.
  EXPECT_EQ(currentVersionLabel().rfind("v", 0), 0u);
}

}  // namespace
}  // namespace tirn::home
