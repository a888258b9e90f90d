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

// The type bit a rule must hold for a request of `type` (0 for documents).
inline std::uint32_t required_type_bit(RequestType type) {
  const auto code = static_cast<std::uint8_t>(type);
  return code < 17 ? request_mask_detail::kRequiredTypeBit[code] : NetworkFilterMask::kFromOther;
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

// What a request asks of a rule's mask, worked out once per request: the
// bits the mask must hold (the type's bit, the party's, the scheme's) and
// what the document and method tests need.
struct MaskRequirement {
  std::uint32_t required = 0;
  bool document = false;
  std::optional<RequestMethod> method;

  explicit MaskRequirement(const Request& request)
      : document(request.request_type == RequestType::kDocument), method(request.method) {
    if (!document) required = required_type_bit(request.request_type);
    required |= request.is_third_party ? NetworkFilterMask::kThirdParty : NetworkFilterMask::kFirstParty;
    if (request.is_https) required |= NetworkFilterMask::kFromHttps;
    if (request.is_http) required |= NetworkFilterMask::kFromHttp;
  }

  // Type, then party (third-party requests need THIRD_PARTY, others
  // FIRST_PARTY), then scheme (https needs FROM_HTTPS, http FROM_HTTP,
  // ws/wss pass), then method: one answer whatever the order.
  bool admits(NetworkFilterMask mask) const {
    if ((mask.bits & required) != required) return false;
    if (document && !mask.intersects(NetworkFilterMask::kFromDocument | NetworkFilterMask::kIsException)) {
      return false;
    }
    return !mask.intersects(NetworkFilterMask::kFromAnyMethod) || method_admitted(mask, method);
  }
};

}  // namespace tirn
