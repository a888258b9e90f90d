/*
 * Reads outside JSON and text within fixed bounds. parseJsonDocument scans for a NUL byte and for
 * nesting depth before the parser builds anything, and reports failure as an empty result instead
 * of an exception. Trimming works on whole UTF-8 characters from either end: the length is found
 * first, then decodeOne checks the bytes strictly. jsonInt64 never fails on size, so callers that
 * must refuse large numbers have to check before calling it.
 */
#include "app/services/config_json.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tirn::services {

bool jsonNestingWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // An escape covers exactly one character: in "\"[" the second quote does not close the
      // string, so the bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        // A stray closing bracket must not take the unsigned depth below zero, where it would wrap
        // to a huge value; the parser rejects such text later.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

std::optional<nlohmann::json> parseJsonDocument(std::string_view text) {
  // A NUL byte is never valid JSON, not even after the document (where
  // the parser would stop reading).
  if (text.find('\0') != std::string_view::npos || !jsonNestingWithin(text)) return std::nullopt;
  // No exceptions: a parse error gives a discarded value.
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
  return value;
}

namespace {

bool isTrimmed(char32_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the character of `length` bytes at `p`; none when those bytes are
// not exactly one well-formed character.
std::optional<char32_t> decodeOne(const unsigned char* p, std::size_t length) {
  if (length == 1) return p[0] < 0x80 ? std::optional<char32_t>(p[0]) : std::nullopt;
  unsigned lead = p[0];
  // Continuation bytes and the leads 0xC0 and 0xC1 give 0, which matches no length and so is
  // refused.
  std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (expected != length || lead > 0xF4) return std::nullopt;
  // Keeps the lead byte's payload bits. For E3 80 80 the mask is 0x0F, leaving 3, and two shifts
  // by six bits give U+3000.
  char32_t c = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (p[i] & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // The minimum refuses overlong forms: E0 80 A0 would decode to 0x20, a space, but three bytes
  // must hold at least 0x800.
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

std::size_t sequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
}

}  // namespace

std::string trimWhitespaceAndNewlines(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  while (begin < end) {
    std::size_t length = sequenceLength(*begin);
    if (length == 0 || static_cast<std::size_t>(end - begin) < length) break;
    auto c = decodeOne(begin, length);
    if (!c || !isTrimmed(*c)) break;
    begin += length;
  }
  while (end > begin) {
    // Steps back over at most three continuation bytes to reach the lead. For a final C2 A0 it
    // starts at A0, moves to C2 and decodes U+00A0, which is trimmed.
    const unsigned char* start = end - 1;
    while (start > begin && (*start & 0xC0) == 0x80 && end - start < 4) --start;
    auto c = decodeOne(start, static_cast<std::size_t>(end - start));
    if (!c || !isTrimmed(*c)) break;
    end = start;
  }
  return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

std::optional<std::int64_t> jsonInt64(const nlohmann::json& value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
      auto number = value.get<std::uint64_t>();
      return number > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(number);
    }
    case nlohmann::json::value_t::number_float: {
      double number = value.get<double>();
      if (std::isnan(number)) return std::nullopt;
      // Infinities pass through here and saturate below. Both ends must be handled before the
      // cast, which is undefined for a double outside the integer's range; -2.7 becomes -2.
      number = std::trunc(number);
      // 2^63 is exactly representable; anything at or above it saturates.
      if (number >= 9223372036854775808.0) return kMax;
      if (number <= -9223372036854775808.0) return kMin;
      return static_cast<std::int64_t>(number);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace tirn::services
