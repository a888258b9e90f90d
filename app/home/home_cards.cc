/*
 * Chooses card texts and symbols from plain state values, touching no widgets, so a caller asks
 * again whenever the state changes.
 */
#include "app/home/home_cards.h"

#include "app/runtime/localized.h"

namespace tirn::home {

AccountCardLook accountCardLook(bool signedIn, const std::string& email) {
  AccountCardLook look;
  look.signedIn = signedIn;
  if (signedIn) {
    look.symbol = "checkmark.seal.fill";
    look.title = tr("Gmail Account Connected");
    // Without an email the format would start with a bare bullet, so a general sentence stands in.
    look.detail = email.empty() ? std::string(tr("Signed in & synced across YouTube, YT Music & Apps"))
                                : trFormat("%s \u2022 Synced across apps", {email});
    look.button = tr("Manage / Sign Up");
  } else {
    look.symbol = "person.crop.circle.badge.checkmark";
    look.title = tr("Master Gmail Auto-Login");
    look.detail = tr("Sign in once to share Gmail across YouTube, YT Music & apps");
    // Only the signed-out text may wrap; the signed-in line, which can hold a long email, stays
    // single.
    look.detailSingleLine = false;
    look.button = tr("Sign In / Sign Up");
  }
  return look;
}

std::string updateCardHeadline(const std::string& versionLabel) {
  // "v2.2 (7)" gives "Share & App Updates (v2.2 (7))" when untranslated.
  return trFormat("Share & App Updates (%s)", {versionLabel});
}

std::string checkUpdateLabel(bool isChecking) { return isChecking ? tr("Checking...") : tr("Check Update"); }

std::string copyLinkLabel(bool copied) { return copied ? tr("Copied \u2713") : tr("Copy Link"); }

}  // namespace tirn::home
