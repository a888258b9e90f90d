/*
 * Keeps two values in the user defaults and checks the stored JSON type when reading, so a missing
 * or wrongly typed entry reads as false or as an empty name.
 */
#include "app/home/user_defaults_home_settings.h"

namespace tirn::home {

bool UserDefaultsHomeSettings::privacyNoticeSeen() const {
  std::optional<nlohmann::json> value = defaults_.value(kPrivacyNoticeSeenKey);
  // The type test comes first because get<bool>() throws on other types.
  return value && value->is_boolean() && value->get<bool>();
}

void UserDefaultsHomeSettings::setPrivacyNoticeSeen(bool seen) { defaults_.set(kPrivacyNoticeSeenKey, seen); }

std::string UserDefaultsHomeSettings::profileName() const {
  std::optional<nlohmann::json> value = defaults_.value(kProfileNameKey);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

void UserDefaultsHomeSettings::setProfileName(const std::string& name) { defaults_.set(kProfileNameKey, name); }

}  // namespace tirn::home
