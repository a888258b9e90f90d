// Icon downloads for web clips over Tirn's own HTTP session: http and
// https only, the body capped, the whole request time-limited. The status
// is not examined: an error page is no image and gives the drawn icon.
#pragma once

#include <chrono>
#include <cstddef>

#include "app/services/dns_shield_manager.h"
#include "platform/http_session.h"

namespace tirn::services {

struct IconDownloadLimits {
  std::size_t maxBytes = 2 * 1024 * 1024;
  std::chrono::milliseconds deadline{15000};
};

// REQUIRES: `session` outlives every request made through the fetcher.
IconFetcher httpIconFetcher(platform::HttpSession& session, IconDownloadLimits limits = {});

}  // namespace tirn::services
