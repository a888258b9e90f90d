#include "app/home/sheet_service_adapters.h"

namespace tirn::home {

std::vector<screens::Notice> noticesOf(const services::SignedConfigData& config) {
  std::vector<screens::Notice> notices;
  notices.reserve(config.notices.size());
  for (const services::AdminNotice& notice : config.notices)
    notices.push_back({notice.id, notice.title, notice.message, notice.linkUrl, notice.linkLabel, notice.createdAt});
  return notices;
}

screens::ServerRecords serverRecordsOf(const services::SignedConfigData& config) {
  screens::ServerRecords records;
  records.notices = noticesOf(config);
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
