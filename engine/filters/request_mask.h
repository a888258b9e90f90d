// The tests of a network rule that need nothing but its mask: the request
// type's bit, the party, the scheme and the method. The full rule test and
// the candidate hints both use this one definition, so a rule turned away
// by its hint is one the full test would turn away too.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/filters/network.h"
#include "engine/request.h"

namespace tirn {

namespace request_mask_detail {

// The mask bit a request type requires, by type code; 0 for the document
// type, which is tested apart (an exception rule admits it without
// FROM_DOCUMENT). Other (9) and the reserved codes 3, 4 and 15 need
// FROM_OTHER; the reserved code 0 counts as a ping.
inline constexpr std::uint32_t kRequiredTypeBit[17] = {
    NetworkFilterMask::kFromPing,        NetworkFilterMask::kFromCspReport,
    0,                                   NetworkFilterMask::kFromOther,
    NetworkFilterMask::kFromOther,       NetworkFilterMask::kFromFont,
    NetworkFilterMask::kFromImage,       NetworkFilterMask::kFromMedia,
    NetworkFilterMask::kFromObject,      NetworkFilterMask::kFromOther,
    NetworkFilterMask::kFromPing,        NetworkFilterMask::kFromScript,
    NetworkFilterMask::kFromStylesheet,  NetworkFilterMask::kFromSubdocument,
    NetworkFilterMask::kFromWebsocket,   NetworkFilterMask::kFromOther,
    NetworkFilterMask::kFromXmlHttpRequest,
};

}  // namespace request_mask_detail

inline bool type_admitted(NetworkFilterMask mask, RequestType type) {
  const auto code = static_cast<std::uint8_t>(type);
  if (type == RequestType::kDocument) {
    return mask.intersects(NetworkFilterMask::kFromDocument | NetworkFilterMask::kIsException);
  }
  const std::uint32_t bit =
      code < 17 ? request_mask_detail::kRequiredTypeBit[code] : NetworkFilterMask::kFromOther;
  return mask.contains(bit);
}

inline bool method_admitted(NetworkFilterMask mask, const std::optional<RequestMethod>& method) {
  if (!mask.intersects(NetworkFilterMask::kFromAnyMethod)) return true;
  if (!method) return false;
  switch (*method) {
    case RequestMethod::kGet:
      return mask.contains(NetworkFilterMask::kMethodGet);
    case RequestMethod::kHead:
      return mask.contains(NetworkFilterMask::kMethodHead);
    case RequestMethod::kPost:
      return mask.contains(NetworkFilterMask::kMethodPost);
    default:
      return false;
  }
}

// Type, then party (third-party requests need THIRD_PARTY, others
// FIRST_PARTY), then scheme (https needs FROM_HTTPS, http FROM_HTTP,
// ws/wss pass), then method.
inline bool mask_admits(NetworkFilterMask mask, const Request& request) {
  if (!type_admitted(mask, request.request_type)) return false;
  if (!mask.contains(request.is_third_party ? NetworkFilterMask::kThirdParty : NetworkFilterMask::kFirstParty)) {
    return false;
  }
  if (request.is_https && !mask.contains(NetworkFilterMask::kFromHttps)) return false;
  if (request.is_http && !mask.contains(NetworkFilterMask::kFromHttp)) return false;
  return method_admitted(mask, request.method);
}

}  // namespace tirn
