/*
 * Trims white space from either end of UTF-8 text and lower-cases it, with ICU supplying character
 * properties and case mapping. The trims return views into the caller's bytes, so those bytes must
 * outlive the result. Lower-casing builds a new string: pure ASCII is mapped byte by byte, other
 * text goes through ICU, and when ICU fails the input comes back unchanged.
 */
#include "engine/utils/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace tirn {

// Both trims decode one code point at a time through a window of at most four
// bytes, so texts longer than ICU's 32-bit lengths are handled too.
std::string_view trim_unicode_whitespace_start(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::int32_t window = static_cast<std::int32_t>(std::min<std::size_t>(4, text.size() - i));
    std::int32_t next = 0;
    UChar32 c;
    U8_NEXT(bytes + i, next, window, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    i += static_cast<std::size_t>(next);
  }
  return text.substr(i);
}

std::string_view trim_unicode_whitespace_end(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t window = std::min<std::size_t>(4, end);
    std::int32_t previous = static_cast<std::int32_t>(window);
    UChar32 c;
    U8_PREV(bytes + (end - window), 0, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    // U8_PREV moved previous back to the start of the character, so the difference is its byte
    // length: for U+00A0 in a full window it goes from 4 to 2, and end drops by 2.
    end -= window - static_cast<std::size_t>(previous);
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  return trim_unicode_whitespace_end(trim_unicode_whitespace_start(text));
}

std::string unicode_lowercase(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  // Keeps both the input length and a threefold larger result within ICU's 32-bit lengths; longer
  // text is returned with its case unchanged.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 3)) {
    return std::string(text);
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                           &ucasemap_close);
  if (U_FAILURE(status)) return std::string(text);
  // Lower-casing can grow UTF-8 text (at most threefold); size by a first
  // pass rather than guessing.
  status = U_ZERO_ERROR;
  const std::int32_t length = static_cast<std::int32_t>(text.size());
  std::int32_t needed = ucasemap_utf8ToLower(map.get(), nullptr, 0, text.data(), length, &status);
  // With no output buffer, an overflow status is the expected outcome and needed still holds the
  // full length; other failures give up.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string(text);
  std::string out(static_cast<std::size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  ucasemap_utf8ToLower(map.get(), out.data(), needed, text.data(), length, &status);
  // The buffer has no room for a terminating NUL, which ICU reports as a warning, and U_FAILURE
  // ignores warnings.
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

}  // namespace tirn
