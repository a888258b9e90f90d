/*
 * Chooses the maintenance screen's two texts, each with its own fallback, so a configured title
 * can stand beside the fixed message.
 */
#include "app/screens/maintenance_model.h"

namespace tirn::screens {

MaintenanceTexts maintenanceTexts(const Maintenance& maintenance) {
  return {maintenance.title.empty() ? "Scheduled Maintenance" : maintenance.title,
          maintenance.message.empty() ? "TAVIX is upgrading servers right now. Back shortly!" : maintenance.message};
}

}  // namespace tirn::screens
