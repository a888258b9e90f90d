/*
 * Builds the orb menu's rows from the platform id and layout mode, and carries out a chosen row
 * through the home model or the media pool. The action value links the two halves, so titles and
 * symbols can change without touching the dispatch.
 */
#include "app/home/app_menu.h"

#include "app/runtime/localized.h"

namespace tirn::home {

std::vector<AppMenuRow> appMenuRows(std::string_view platformId, bool isDesktopMode) {
  std::vector<AppMenuRow> rows;
  if (isMediaPlatformId(platformId)) {
    rows.push_back({tr("Minimize Mini Player"), "rectangle.inset.bottomright.filled", AppMenuAction::kMinimize});
    rows.push_back({tr("Pop-Out PiP Window"), "pip.enter", AppMenuAction::kPopOutPiP});
  }
  rows.push_back({tr("Switch App / Home"), "house.fill", AppMenuAction::kSwitchHome});
  rows.push_back({tr("Go Back"), "chevron.backward", AppMenuAction::kGoBack});
  rows.push_back({tr("Fast Reload"), "arrow.clockwise", AppMenuAction::kFastReload});
  // Both branches push the same toggle action; just the title and symbol depend on the mode.
  if (isDesktopMode) {
    rows.push_back({tr("Mobile Layout"), "iphone", AppMenuAction::kToggleDesktop});
  } else {
    rows.push_back({tr("HD / Desktop Quality Mode"), "desktopcomputer", AppMenuAction::kToggleDesktop});
  }
  rows.push_back({tr("Google Sign-In / Sign-Up"), "person.crop.circle.badge.checkmark", AppMenuAction::kAccount});
  return rows;
}

void performAppMenuAction(AppMenuAction action, const TirnPlatform& platformIn, HomeModel& model, MediaPool& pool) {
  // The copy keeps the platform valid for the whole action, even if a model change tears down the
  // view that owns the caller's reference.
  const TirnPlatform platform = platformIn;
  switch (action) {
    case AppMenuAction::kMinimize:
      model.minimizeToMiniPlayer(platform);
      return;
    case AppMenuAction::kPopOutPiP:
      // The action itself goes to the pool and not to the model, so the menu flag has to be
      // cleared here.
      model.setShowAppMenu(false);
      pool.enterPiP(platform.id);
      return;
    case AppMenuAction::kSwitchHome:
      model.switchAppHome(platform);
      return;
    case AppMenuAction::kGoBack:
      model.requestGoBack();
      return;
    case AppMenuAction::kFastReload:
      model.requestReload();
      return;
    case AppMenuAction::kToggleDesktop:
      model.toggleDesktopMode();
      return;
    case AppMenuAction::kAccount:
      model.requestAccountSheet();
      return;
  }
}

}  // namespace tirn::home
