#include "engine/resources/resource.h"

#include <array>

namespace tirn {
namespace {

// Indexed by the MimeType code.
constexpr std::array<std::string_view, 12> kMimeTypeTexts = {
    "text/css",         "image/gif", "text/html", "application/javascript",
    "application/json", "audio/mp3", "video/mp4", "image/png",
    "text/plain",       "text/xml",  "fn/javascript", "application/octet-stream",
};

}  // namespace

std::string_view mime_type_text(MimeType type) {
  const auto code = static_cast<std::size_t>(type);
  // A value cast from an unchecked byte must not read past the table.
  if (code >= kMimeTypeTexts.size()) return kMimeTypeTexts.back();
  return kMimeTypeTexts[code];
}

}  // namespace tirn
