// The texts and looks of the hub's status cards by the state they show.
#pragma once

#include <string>

#include "app/runtime/localized.h"

namespace tirn::home {

struct AccountCardLook {
  std::string symbol;
  std::string title;
  std::string detail;
  bool detailSingleLine = true;
  std::string button;
  bool signedIn = false;  // green look; violet otherwise
};
AccountCardLook accountCardLook(bool signedIn, const std::string& email);

inline constexpr const char* kPrivacyCardTitle = localizable("Zero Search History \u2022 100% Private");
inline constexpr const char* kPrivacyCardDetail =
    // xgettext:no-c-format
    localizable("No search or browsing history is ever saved \u2014 Sorrelite privacy is 100% protected.");
inline constexpr const char* kDnsCardTitle = localizable("Global Ad Shield (DNS)");
inline constexpr const char* kRowStatusLine = localizable("Ad-Free \u2022 Harlo Shield Active");

std::string updateCardHeadline(const std::string& versionLabel);
std::string checkUpdateLabel(bool isChecking);
std::string copyLinkLabel(bool copied);

}  // namespace tirn::home
