/*
 * Turns the sheet's plain state into the texts it shows, and supplies the fixed addresses and the
 * entry for the account pages. The text function depends on its argument and the current
 * translations alone, so a view can call it again after every change of state. The addresses and
 * the entry are built on first use and shared from then on.
 */
#include "app/screens/account_sheet_model.h"

#include "app/runtime/localized.h"
#include "platform/text.h"

namespace tirn::screens {
namespace {

// The account provider's host and the page both addresses continue to.
constexpr const char kAccountsOrigin[] = "https://accounts.google.com";
// The target is already percent-encoded, so its "://" and slashes stay inside the one query value.
constexpr const char kContinueParameter[] = "?continue=https%3A%2F%2Fmyaccount.google.com%2F";

}  // namespace

AccountSheetTexts accountSheetTexts(const AccountSheetState& state) {
  AccountSheetTexts texts;
  // Trimming only decides which title is used: "  " counts as no name, while " Ann " is shown with
  // its spaces.
  bool hasName = !platform::trimWhitespaceAndNewlines(state.profileName).empty();
  if (hasName) {
    texts.title = state.profileName;
  } else {
    texts.title = state.isGoogleSignedIn ? "Google Account Connected" : "TAVIX Profile & Google Account";
  }
  if (state.isGoogleSignedIn) {
    // An unknown address must not leave the line blank, so the general signed-in text stands in
    // for it.
    texts.status = state.googleEmail.empty() ? "Signed in & synced across YouTube, YT Music & Apps" : state.googleEmail;
  } else {
    texts.status = "Sign in or create a Google Account once — all apps share your login automatically.";
  }
  texts.signInLabel = state.isGoogleSignedIn ? tr("Re-Verify / Sign In Google") : tr("Sign In with Google");
  texts.photoButtonLabel = state.hasPhoto ? tr("Change Photo") : tr("Set Profile Photo");
  texts.showRemove = state.hasPhoto;
  return texts;
}

const platform::Url& accountSignInURL() {
  // Parsed once; the unchecked dereference relies on the constants above forming a valid address.
  static const platform::Url url =
      *platform::Url::parse(std::string(kAccountsOrigin) + "/ServiceLogin" + kContinueParameter);
  return url;
}

const platform::Url& accountChooserURL() {
  static const platform::Url url =
      *platform::Url::parse(std::string(kAccountsOrigin) + "/AccountChooser" + kContinueParameter);
  return url;
}

const runtime::TirnPlatform& accountEntry() {
  // The entry carries the sign-in address; a caller that wants the chooser takes
  // accountChooserURL() separately.
  static const runtime::TirnPlatform entry{
      kAccountEntryId, "Google Account", "Sign in or Sign up once for all apps", accountSignInURL().absoluteString(),
      "person.crop.circle.badge.checkmark", "green", true, std::nullopt, std::nullopt, std::nullopt};
  return entry;
}

}  // namespace tirn::screens
