// The maker's server: the settings keys the configuration service and the
// update check share, the built-in default address and the reset markers.
// The default and the markers are build settings (TIRN_DEFAULT_SERVER_URL,
// TIRN_SERVER_RESET_MARKERS in app/CMakeLists.txt).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tirn::services {

inline constexpr char kServerKey[] = "tirn.updateServerURL.v1";
inline constexpr char kFallbackServersKey[] = "tavix.fallbackServers.v1";
inline constexpr char kLastNoticeKey[] = "tavix.lastSeenNoticeAt.v1";

struct ServerSettings {
  // An https origin (scheme and host, no path, no trailing "/").
  std::string defaultServerURL;
  // Parts of addresses that only work on a developer's network (a private
  // network prefix, the IPv4 loopback address, an emulator's address of its
  // host, a developer machine's name, a tunnel domain): a stored address
  // containing one is replaced by the default. Never empty texts.
  std::vector<std::string> resetMarkers;

  // The values this build was configured with.
  static ServerSettings fromBuild();

  // True when `address` is empty or contains (case-sensitive) one of the
  // markers.
  bool isStale(std::string_view address) const;
};

}  // namespace tirn::services
