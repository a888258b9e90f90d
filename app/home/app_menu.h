// The app-mode workspace's orb menu: its rows by platform kind and what a
// row does. Free of widgets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/home/home_model.h"
#include "app/home/media_pool.h"

namespace tirn::home {

enum class AppMenuAction { kMinimize, kPopOutPiP, kSwitchHome, kGoBack, kFastReload, kToggleDesktop, kAccount };

struct AppMenuRow {
  std::string title;
  std::string symbol;
  AppMenuAction action;
  friend bool operator==(const AppMenuRow&, const AppMenuRow&) = default;
};

// Seven rows for the video and music platforms, five for every other one.
// The desktop row names the mode a tap switches to.
std::vector<AppMenuRow> appMenuRows(std::string_view platformId, bool isDesktopMode);

// Runs a row's action for `platform`; every row closes the menu.
void performAppMenuAction(AppMenuAction action, const TirnPlatform& platform, HomeModel& model, MediaPool& pool);

}  // namespace tirn::home
