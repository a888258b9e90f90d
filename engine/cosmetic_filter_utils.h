// Small helpers of the cosmetic tables: the class or id key of a generic
// selector, and the stored form of a script rule (its text followed by the
// permission byte of its list).
//
// Pure functions on values; they keep no state and may run on any thread.
// Input may be any bytes: ill-formed UTF-8 never matches a word character,
// so it ends a key rather than being read past.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/parse_options.h"

namespace tirn::cosmetic_filter_utils {

// The class or id that leads `selector`: '.' or '#' followed by the longest
// run of word characters (Unicode letters, marks, decimal digits, connector
// punctuation, joiners), '-' and CSS escapes. Escapes are resolved: "\:"
// stands for ':', "\31 " (hexadecimal digits and one space) for the code
// point U+0031. The key keeps its leading '.' or '#'.
//
// nullopt when no word character, '-' or '\' follows the '.' or '#', and
// when an escape names no valid code point (a surrogate, above U+10FFFF, or
// more than 32 bits of digits).
std::optional<std::string> key_from_selector(std::string_view selector);

// The stored script text: `script` followed by the permission byte as two
// lowercase hexadecimal digits ("x" with 0x1f -> "x1f").
std::string encode_script_with_permission(std::string_view script, PermissionMask permission);

// The inverse: the last two bytes must both be one of "0123456789abcdef"
// (upper-case digits are refused); the script is everything before them.
// A text shorter than two bytes, or with other last bytes, gives the empty
// script with permission 0.
std::pair<PermissionMask, std::string_view> decode_script_with_permission(std::string_view stored);

// Byte order of selectors, as `a < b` on the views gives it (bytes compared
// unsigned, a prefix before the longer text), mostly decided on the first
// eight bytes of each, taken as one number, without a call to compare.
inline std::uint64_t leading_bytes(std::string_view text) {
  std::uint64_t word = 0;
  if (text.size() >= 8) {
    std::memcpy(&word, text.data(), sizeof word);
    // The first byte becomes the most significant.
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    word |= std::uint64_t{static_cast<std::uint8_t>(text[i])} << (56 - 8 * i);
  }
  return word;
}

struct SelectorLess {
  bool operator()(std::string_view a, std::string_view b) const {
    // Texts whose first eight bytes (zero-padded) differ are ordered by
    // them: a shorter text's padding is below any byte that follows the
    // same bytes in a longer one.
    const std::uint64_t x = leading_bytes(a);
    const std::uint64_t y = leading_bytes(b);
    if (x != y) return x < y;
    return a < b;
  }
};

}  // namespace tirn::cosmetic_filter_utils
