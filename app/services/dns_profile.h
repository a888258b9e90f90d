// The DNS configuration profile: one fixed property list that points a
// phone's system DNS at the shield's resolver. Its two payload UUIDs are
// fixed, so every hand-over gives the same profile.
#pragma once

#include <string_view>

namespace tirn::services {

inline constexpr char kDnsProfileFileName[] = "tirn-dns.mobileconfig";
extern const std::string_view kDnsProfile;

}  // namespace tirn::services
