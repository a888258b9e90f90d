/*
 * Picks the notices, maintenance and update parts out of the signed configuration, afresh on each
 * records() call; the change callback gets no data, so its receiver calls records() again.
 */
#include "app/home/sheet_service_adapters.h"

namespace tirn::home {

screens::ServerRecords serverRecordsOf(const services::SignedConfigData& config) {
  return screens::ServerRecords{
      .notices = config.notices, .maintenance = config.maintenance, .appUpdate = config.appUpdate};
}

screens::ServerRecords SecurityManagerRecords::records() const {
  return serverRecordsOf(security_.signedConfig.get());
}

platform::Subscription SecurityManagerRecords::observe(std::function<void()> changed) {
  return security_.signedConfig.observe(
      [changed = std::move(changed)](const services::SignedConfigData&) { changed(); });
}

}  // namespace tirn::home
