// What the sheets and server screens read of the administration
// configuration: its notice, maintenance and update records, copied out of
// one published configuration so the screens' models are tested without
// the configuration service.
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

// The records the screens show of one configuration.
inline ServerRecords serverRecordsOf(const services::SignedConfigData& config) {
  return ServerRecords{.notices = config.notices, .maintenance = config.maintenance, .appUpdate = config.appUpdate};
}

}  // namespace tirn::screens
