#include "app/services/server_settings.h"

// Sound values for a build that names none: an address that can never
// resolve (no maker's server runs for Tirn today), and the usual
// development addresses.
#ifndef TIRN_DEFAULT_SERVER_URL
#define TIRN_DEFAULT_SERVER_URL "https://updates.tirn.invalid"
#endif
#ifndef TIRN_SERVER_RESET_MARKERS
#define TIRN_SERVER_RESET_MARKERS "192.168.,127.0.0.1,10.0.2.2,tirn-devbox,ngrok-free.app"
#endif

namespace tirn::services {

ServerSettings ServerSettings::fromBuild() {
  ServerSettings settings;
  settings.defaultServerURL = TIRN_DEFAULT_SERVER_URL;
  std::string_view markers = TIRN_SERVER_RESET_MARKERS;
  while (!markers.empty()) {
    std::size_t comma = markers.find(',');
    std::string_view marker = markers.substr(0, comma);
    // An empty marker would be found in every address.
    if (!marker.empty()) settings.resetMarkers.emplace_back(marker);
    if (comma == std::string_view::npos) break;
    markers.remove_prefix(comma + 1);
  }
  return settings;
}

bool ServerSettings::isStale(std::string_view address) const {
  if (address.empty()) return true;
  for (const std::string& marker : resetMarkers) {
    if (!marker.empty() && address.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace tirn::services
