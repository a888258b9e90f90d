/*
 * Reduces a link to the platform id it names and publishes that id, and separately finds the
 * catalog entry an id refers to.
 */
#include "app/runtime/deep_link_router.h"

#include "platform/text.h"
#include "platform/url.h"

namespace tirn::runtime {

void AppDeepLinkRouter::handle(std::string_view text) {
  std::optional<platform::Url> url = platform::Url::parseLenient(text);
  if (!url || url->scheme() != kDeepLinkScheme) return;
  const std::optional<std::string>& host = url->host();
  if (host && platform::lowercased(*host) == "open") {
    std::string id = url->path().value_or("");
    std::size_t first = id.find_first_not_of('/');
    if (first == std::string::npos) return;
    // Strips slashes at both ends: for "/mail/", first is 1 and the last non-slash is 4, so 4
    // characters, "mail", remain.
    id = id.substr(first, id.find_last_not_of('/') - first + 1);
    pendingPlatformId.set(std::move(id));
    return;
  }
  if (host && !host->empty()) pendingPlatformId.set(*host);
}

const TirnPlatform* platformMatchingLink(const std::vector<TirnPlatform>& platforms, std::string_view id) {
  for (const TirnPlatform& entry : platforms) {
    if (platform::equalsIgnoringCase(entry.id, id)) return &entry;
  }
  return nullptr;
}

}  // namespace tirn::runtime
