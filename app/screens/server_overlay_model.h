// Which server screen lies over the home screen: the maintenance screen
// while the configuration reports maintenance, else the update popup while
// a newer build is advertised that the user has not put off in this run,
// else none. The choice is made again on every publication and dismissal.
#pragma once

#include <cstdint>
#include <optional>

#include "app/screens/server_records.h"

namespace tirn::screens {

enum class ServerScreen { kNone, kMaintenance, kUpdate };

ServerScreen serverScreen(const ServerRecords& records, std::int64_t runningBuild,
                          std::optional<std::int64_t> dismissedBuild);

// The overlay's state for one run: the build whose popup was put off lives
// only in memory, so the popup comes back after a restart and for any other
// build number.
class ServerOverlayModel {
 public:
  ServerScreen screen(const ServerRecords& records, std::int64_t runningBuild) const {
    return serverScreen(records, runningBuild, dismissedBuild_);
  }
  // "Later": puts off the build advertised at this moment.
  void dismissUpdate(const ServerRecords& records) { dismissedBuild_ = records.appUpdate.iosBuild; }

 private:
  std::optional<std::int64_t> dismissedBuild_;
};

}  // namespace tirn::screens
