/*
 * Composes the install sheet's wording from the platform's name and maps each hand-over state to
 * one complete look of the download button. Neither function keeps state, so the view can ask
 * again after every change.
 */
#include "app/screens/install_sheet_model.h"

#include "app/runtime/localized.h"

namespace tirn::screens {

InstallSheetTexts installSheetTexts(std::string_view nameView) {
  std::string name(nameView);
  // The braces fill the fields in order: title, subtitle, then exactly three steps.
  return {trFormat("Install %s", {name}),
          trFormat("Real %s Logo • Direct Home Screen Icon", {name}),
          {"Tap 'Download " + name + " App Icon' above and tap 'Allow' in Safari.",
           "Open your iPhone Settings → tap 'Profile Downloaded' at the top (or General → VPN & Device Management).",
           "Tap 'Install' at the top right and enter your passcode — the real " + name +
               " icon will appear on your Home Screen!"}};
}

DownloadButtonLook downloadButtonLook(std::string_view name, HandOverState state) {
  DownloadButtonLook look;
  // The started look returns early, so it stays pressable and carries no error line.
  if (state == HandOverState::kStarted) {
    look.label = tr("Downloading Profile... Tap 'Allow' in Safari");
    look.symbol = "checkmark.circle.fill";
    look.green = true;
    return look;
  }
  look.label = trFormat("Download %s App Icon", {name});
  look.symbol = "arrow.down.circle.fill";
  // Only a pending first answer blocks the button; after a failure it can be pressed again.
  look.sensitive = state != HandOverState::kStarting;
  // The shield's own status text for a hand-over that did not start.
  if (state == HandOverState::kFailed) look.errorLine = "Could not start local profile installer";
  return look;
}

}  // namespace tirn::screens
