#include "core/src/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace tirn {

bool is_valid_utf8(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    // ICU counts in 32 bits: check longer texts in two halves, cut before a
    // byte that is not a continuation byte so no character is split.
    std::size_t cut = text.size() / 2;
    while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
    return is_valid_utf8(text.substr(0, cut)) && is_valid_utf8(text.substr(cut));
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::int32_t length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace tirn
