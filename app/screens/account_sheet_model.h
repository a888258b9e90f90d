// The account and profile sheet's texts by state, and the transient account
// entry its three actions open.
#pragma once

#include <string>

#include "app/runtime/tirn_platform.h"
#include "platform/url.h"

namespace tirn::screens {

struct AccountSheetState {
  std::string profileName;  // as stored, untrimmed
  bool isGoogleSignedIn = false;
  std::string googleEmail;  // "" when not known
  bool hasPhoto = false;
};

struct AccountSheetTexts {
  std::string title;             // verbatim
  std::string status;            // verbatim
  std::string signInLabel;
  std::string photoButtonLabel;  // "Change Photo" or "Set Profile Photo"
  bool showRemove = false;       // the "Remove" button
};

AccountSheetTexts accountSheetTexts(const AccountSheetState& state);

// The provider's pages the account entry opens: sign-in and the account
// chooser, both continuing to the provider's account page.
inline constexpr const char kAccountEntryId[] = "google_account";
const platform::Url& accountSignInURL();
const platform::Url& accountChooserURL();

// The transient "google_account" entry (never stored, in no list).
const runtime::TirnPlatform& accountEntry();

}  // namespace tirn::screens
