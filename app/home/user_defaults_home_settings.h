// The home screen's two stored values in the user defaults.
#pragma once

#include "app/home/home_services.h"
#include "platform/user_defaults.h"

namespace tirn::home {

class UserDefaultsHomeSettings final : public HomeSettings {
 public:
  // Borrows `defaults`, which must outlive this.
  explicit UserDefaultsHomeSettings(platform::UserDefaults& defaults) : defaults_(defaults) {}

  bool privacyNoticeSeen() const override;
  void setPrivacyNoticeSeen(bool seen) override;
  std::string profileName() const override;
  void setProfileName(const std::string& name) override;

 private:
  platform::UserDefaults& defaults_;
};

}  // namespace tirn::home
