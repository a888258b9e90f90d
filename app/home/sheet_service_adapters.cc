#include "app/home/sheet_service_adapters.h"

namespace tirn::home {

screens::ServerRecords serverRecordsOf(const services::SignedConfigData& config) {
  screens::ServerRecords records;
  for (const services::AdminNotice& notice : config.notices)
    records.notices.push_back(
        {notice.id, notice.title, notice.message, notice.linkUrl, notice.linkLabel, notice.createdAt});
  records.maintenance = {config.maintenance.enabled, config.maintenance.title, config.maintenance.message};
  const services::AdminAppUpdate& update = config.appUpdate;
  records.appUpdate = {update.iosBuild,  update.iosVersion,   update.iosIpaUrl, update.iosOtaUrl,
                       update.forceUpdate, update.releaseNotes};
  return records;
}

screens::ServerRecords SecurityManagerRecords::records() const {
  return serverRecordsOf(security_.signedConfig.get());
}

platform::Subscription SecurityManagerRecords::observe(std::function<void()> changed) {
  return security_.signedConfig.observe(
      [changed = std::move(changed)](const services::SignedConfigData&) { changed(); });
}

}  // namespace tirn::home
