/*
 * Picks the one server screen to show, with maintenance taking precedence over an update.
 */
#include "app/screens/server_overlay_model.h"

namespace tirn::screens {

ServerScreen serverScreen(const ServerRecords& records, std::int64_t runningBuild,
                          std::optional<std::int64_t> dismissedBuild) {
  if (records.maintenance.enabled) return ServerScreen::kMaintenance;
  std::int64_t advertised = records.appUpdate.iosBuild;
  // With build 41 running and 42 advertised the popup shows; once 42 is put off it stays away
  // until another newer build, say 43. An empty `dismissedBuild` equals no build.
  if (runningBuild < advertised && dismissedBuild != advertised) return ServerScreen::kUpdate;
  return ServerScreen::kNone;
}

}  // namespace tirn::screens
