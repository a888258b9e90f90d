#include "app/home/home_cards.h"

namespace tirn::home {

AccountCardLook accountCardLook(bool signedIn, const std::string& email) {
  AccountCardLook look;
  look.signedIn = signedIn;
  if (signedIn) {
    look.symbol = "checkmark.seal.fill";
    look.title = "Gmail Account Connected";
    look.detail = email.empty() ? "Signed in & synced across YouTube, YT Music & Apps"
                                : email + " \u2022 Synced across apps";
    look.button = "Manage / Sign Up";
  } else {
    look.symbol = "person.crop.circle.badge.checkmark";
    look.title = "Master Gmail Auto-Login";
    look.detail = "Sign in once to share Gmail across YouTube, YT Music & apps";
    look.detailSingleLine = false;
    look.button = "Sign In / Sign Up";
  }
  return look;
}

std::string updateCardHeadline(const std::string& versionLabel) {
  return "Share & App Updates (" + versionLabel + ")";
}

std::string checkUpdateLabel(bool isChecking) { return isChecking ? "Checking..." : "Check Update"; }

std::string copyLinkLabel(bool copied) { return copied ? "Copied \u2713" : "Copy Link"; }

}  // namespace tirn::home
