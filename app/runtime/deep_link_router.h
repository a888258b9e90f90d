// AppDeepLinkRouter: turns links of Tirn's own scheme into a pending
// platform id for the home screen to open. "tirn://open/<id>" and
// "tirn://<id>" are understood (scheme and "open" in any letter case; the id
// keeps its own). Every other URL is ignored. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/tirn_platform.h"
#include "platform/published.h"

namespace tirn::runtime {

inline constexpr const char kDeepLinkScheme[] = "tirn";

class AppDeepLinkRouter {
 public:
  AppDeepLinkRouter() = default;
  AppDeepLinkRouter(const AppDeepLinkRouter&) = delete;
  AppDeepLinkRouter& operator=(const AppDeepLinkRouter&) = delete;

  // The id waiting to be opened; a later link replaces an earlier one. The
  // home screen sets it back to none when it takes it.
  platform::Published<std::optional<std::string>> pendingPlatformId;

  // Sets pendingPlatformId for a link of the "tirn" scheme. Malformed text,
  // other schemes, a missing host and an empty id change nothing.
  void handle(std::string_view url);
};

// The first entry of `platforms` whose id equals `id` when letter case is
// ignored, or null. Points into `platforms`.
const TirnPlatform* platformMatchingLink(const std::vector<TirnPlatform>& platforms, std::string_view id);

}  // namespace tirn::runtime
