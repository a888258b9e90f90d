/*
 * Checks the texts that the account sheet derives from its state, and the fixed platform entry
 * that opens the sign-in page. The texts come from one function of plain values, so the tests need
 * no window. The entry is compared with the separate sign-in and account chooser addresses, which
 * must stay in step with it.
 */
#include "app/screens/account_sheet_model.h"

#include <gtest/gtest.h>

namespace tirn::screens {
namespace {

TEST(AccountSheetTexts, TitleStatusAndSignInByState) {
  const std::string notSignedIn = "Sign in or create a Google Account once — all apps share your login automatically.";
  const std::string synced = "Signed in & synced across YouTube, YT Music & Apps";
  struct Case {
    const char* label;
    // Given by position: name, signed in or not, e-mail, photo present or not.
    AccountSheetState state;
    std::string title, status, signIn;
  } cases[] = {
      {"no name, signed out", {"", false, "", false}, "TAVIX Profile & Google Account", notSignedIn,
       "Sign In with Google"},
      {"no name, signed in, no e-mail", {"", true, "", false}, "Google Account Connected", synced,
       "Re-Verify / Sign In Google"},
      {"no name, signed in, e-mail known", {"", true, "ann@example.org", false}, "Google Account Connected",
       "ann@example.org", "Re-Verify / Sign In Google"},
      {"name set, signed out: the e-mail is not shown", {"Ann", false, "ann@example.org", false}, "Ann", notSignedIn,
       "Sign In with Google"},
      {"name with spaces shown as stored", {"  Ann ", true, "", false}, "  Ann ", synced, "Re-Verify / Sign In Google"},
      {"spaces only count as no name", {" \n ", false, "", false}, "TAVIX Profile & Google Account", notSignedIn,
       "Sign In with Google"},
  };
  // A name that is not blank becomes the title unchanged; otherwise the sign-in state picks it.
  // The status shows the e-mail only when signed in, and the button label depends on the sign-in
  // state alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AccountSheetTexts texts = accountSheetTexts(c.state);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.status, c.status);
    EXPECT_EQ(texts.signInLabel, c.signIn);
  }
}

TEST(AccountSheetTexts, PhotoRow) {
  // Only the last value differs between the two states, so the photo alone accounts for the
  // change.
  AccountSheetTexts none = accountSheetTexts({"Ann", false, "", false});
  EXPECT_EQ(none.photoButtonLabel, "Set Profile Photo");
  EXPECT_FALSE(none.showRemove);
  AccountSheetTexts photo = accountSheetTexts({"Ann", false, "", true});
  EXPECT_EQ(photo.photoButtonLabel, "Change Photo");
  EXPECT_TRUE(photo.showRemove);
}

TEST(AccountEntry, OpensTheProviderPagesContinuingToTheAccountPage) {
  const runtime::TirnPlatform& entry = accountEntry();
  EXPECT_EQ(entry.id, "google_account");
  EXPECT_EQ(entry.name, "Google Account");
  EXPECT_EQ(entry.subtitle, "Sign in or Sign up once for all apps");
  EXPECT_EQ(entry.systemIcon, "person.crop.circle.badge.checkmark");
  EXPECT_EQ(entry.accentHex, "green");
  EXPECT_TRUE(entry.isBuiltIn);
  EXPECT_FALSE(entry.iconUrl || entry.categoryOverride || entry.isAdminDynamic);
  // An address that failed to parse would have become the search home page, so this also shows
  // that the entry's text is valid.
  EXPECT_EQ(entry.url().absoluteString(), accountSignInURL().absoluteString());
  EXPECT_EQ(accountSignInURL().path(), "/ServiceLogin");
  EXPECT_EQ(accountChooserURL().path(), "/AccountChooser");
  // Taking addresses requires both functions to return references, to objects that outlive the
  // loop.
  for (const platform::Url* url : {&accountSignInURL(), &accountChooserURL()}) {
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_NE(url->absoluteString().find("?continue=https%3A%2F%2F"), std::string::npos);
  }
}

}  // namespace
}  // namespace tirn::screens
