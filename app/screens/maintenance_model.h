// The maintenance screen's texts: the configuration's own, or fixed ones
// where it gives none.
#pragma once

#include <string>

#include "app/screens/server_records.h"

namespace tirn::screens {

struct MaintenanceTexts {
  std::string title;
  std::string message;
};

MaintenanceTexts maintenanceTexts(const Maintenance& maintenance);

}  // namespace tirn::screens
