#include "core/src/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace tirn {

bool is_valid_utf8(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    // ICU counts in 32 bits: check longer texts in two halves, cut before a
    // byte that is not a continuation byte so no character is split.
    std::size_t cut = text.size() / 2;
    while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
    return is_valid_utf8(text.substr(0, cut)) && is_valid_utf8(text.substr(cut));
  }
  // ASCII runs, most of every address and selector, eight bytes at a time.
  std::size_t ascii = 0;
  while (ascii + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + ascii, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
    ascii += 8;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::int32_t length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = static_cast<std::int32_t>(ascii);
  while (offset < length) {
    UChar32 c;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace tirn
