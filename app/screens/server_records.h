// What the sheets and server screens read of the administration
// configuration: its notice, maintenance and update records, copied out of
// one published configuration so the screens' models are tested without
// the configuration service. The composition root fills them from the
// published configuration.
#pragma once

#include <vector>

#include "app/services/signed_config.h"

namespace tirn::screens {

using Notice = services::AdminNotice;
using Maintenance = services::AdminMaintenance;
using AppUpdate = services::AdminAppUpdate;

// The part of one published configuration the screens show.
struct ServerRecords {
  std::vector<Notice> notices;  // newest first
  Maintenance maintenance;
  AppUpdate appUpdate;
  bool operator==(const ServerRecords&) const = default;
};

}  // namespace tirn::screens
