#include "engine/cosmetic_filter_utils.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tirn::cosmetic_filter_utils {
namespace {

// One decoded code point: `c` is negative for an ill-formed sequence, which
// then counts as one byte.
struct CodePoint {
  UChar32 c;
  std::size_t length;
};

CodePoint decode_at(std::string_view text, std::size_t position) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + position);
  const auto window = static_cast<std::int32_t>(std::min<std::size_t>(4, text.size() - position));
  std::int32_t next = 0;
  UChar32 c;
  U8_NEXT(bytes, next, window, c);
  return {c, static_cast<std::size_t>(next)};
}

// A word character as Unicode regular expressions define it: Alphabetic,
// any Mark, Decimal_Number, Connector_Punctuation and Join_Control. RE2's
// "\w" is ASCII-only, so the keys are scanned with ICU's properties instead.
bool is_word_char(UChar32 c) {
  if (c < 0) return false;
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_hasBinaryProperty(c, UCHAR_JOIN_CONTROL)) {
    return true;
  }
  const std::int32_t mask = U_MASK(u_charType(c));
  return (mask & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The end of a hexadecimal escape "\<digits> " starting at the '\' at
// `position`, or 0 when none starts there.
std::size_t hex_escape_end(std::string_view text, std::size_t position) {
  std::size_t j = position + 1;
  while (j < text.size() && is_hex_digit(text[j])) ++j;
  if (j == position + 1 || j >= text.size() || text[j] != ' ') return 0;
  return j + 1;
}

// The end of a one-character escape "\<c>" at `position` (any well-formed
// code point but a line feed), or 0.
std::size_t char_escape_end(std::string_view text, std::size_t position) {
  if (position + 1 >= text.size()) return 0;
  const CodePoint next = decode_at(text, position + 1);
  if (next.c < 0 || next.c == '\n') return 0;
  return position + 1 + next.length;
}

// Length of the plain key: '.' or '#', then word characters, '\' and '-'.
std::size_t plain_key_length(std::string_view selector) {
  std::size_t position = 1;
  while (position < selector.size()) {
    const CodePoint point = decode_at(selector, position);
    if (!(point.c == '\\' || point.c == '-' || is_word_char(point.c))) break;
    position += point.length;
  }
  return position;
}

// Length of the escaped key: '.' or '#', then escapes, word characters and
// '-', the escape forms tried in that order.
std::size_t escaped_key_length(std::string_view selector) {
  std::size_t position = 1;
  while (position < selector.size()) {
    if (selector[position] == '\\') {
      std::size_t end = hex_escape_end(selector, position);
      if (end == 0) end = char_escape_end(selector, position);
      if (end == 0) break;
      position = end;
      continue;
    }
    const CodePoint point = decode_at(selector, position);
    if (!(point.c == '-' || is_word_char(point.c))) break;
    position += point.length;
  }
  return position;
}

// `key` with its escapes resolved, or nullopt for an escape that names no
// code point. REQUIRES: `key` is a whole escaped key.
std::optional<std::string> unescape(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  std::size_t position = 0;
  while (position < key.size()) {
    if (key[position] != '\\') {
      out.push_back(key[position]);
      ++position;
      continue;
    }
    if (const std::size_t end = hex_escape_end(key, position); end != 0) {
      std::uint64_t value = 0;
      for (std::size_t i = position + 1; i + 1 < end; ++i) {
        const char c = key[i];
        const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFu) return std::nullopt;
      }
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
      char buffer[U8_MAX_LENGTH];
      std::int32_t length = 0;
      U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(value));
      out.append(buffer, static_cast<std::size_t>(length));
      position = end;
      continue;
    }
    const std::size_t end = char_escape_end(key, position);
    out.append(key.substr(position + 1, end - position - 1));
    position = end;
  }
  return out;
}

constexpr char kHexDigits[] = "0123456789abcdef";

int lower_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> key_from_selector(std::string_view selector) {
  if (selector.empty() || (selector[0] != '.' && selector[0] != '#')) return std::nullopt;
  const std::size_t plain = plain_key_length(selector);
  if (plain == 1) return std::nullopt;
  const std::string_view key = selector.substr(0, plain);
  if (key.find('\\') == std::string_view::npos) return std::string(key);

  const std::size_t escaped = escaped_key_length(selector);
  if (escaped == 1) return std::nullopt;
  return unescape(selector.substr(0, escaped));
}

std::string encode_script_with_permission(std::string_view script, PermissionMask permission) {
  std::string out;
  out.reserve(script.size() + 2);
  out.append(script);
  out.push_back(kHexDigits[permission.bits >> 4]);
  out.push_back(kHexDigits[permission.bits & 0x0F]);
  return out;
}

std::pair<PermissionMask, std::string_view> decode_script_with_permission(std::string_view stored) {
  if (stored.size() < 2) return {PermissionMask{}, {}};
  const int high = lower_hex_value(stored[stored.size() - 2]);
  const int low = lower_hex_value(stored[stored.size() - 1]);
  if (high < 0 || low < 0) return {PermissionMask{}, {}};
  return {PermissionMask{static_cast<std::uint8_t>(high * 16 + low)},
          stored.substr(0, stored.size() - 2)};
}

}  // namespace tirn::cosmetic_filter_utils
