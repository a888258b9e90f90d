#include "engine/utils/tokenizer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

#include "engine/utils/seahash.h"

namespace tirn::utils {
namespace {

enum ByteClass : std::uint8_t {
  kSeparator = 0,
  kTokenByte = 1,  // ASCII letter or digit
  kStar = 2,
  kNonAscii = 3,   // starts (or continues) a multi-byte sequence: ask ICU
};

// Addresses are nearly all ASCII, so one table look-up decides a byte and
// only the rest goes to ICU's property tables.
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x80) {
      classes[c] = kNonAscii;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      classes[c] = kTokenByte;
    } else if (c == '*') {
      classes[c] = kStar;
    }
  }
  return classes;
}();

bool is_token_code_point(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const std::int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Decodes the code point at `i` within a window of at most four bytes, so
// offsets stay small whatever the length of the text; an ill-formed
// sequence is one separator. Returns whether it is a token character and
// sets `used` to its length in bytes.
bool non_ascii_is_token(const std::uint8_t* bytes, std::size_t size, std::size_t i,
                        std::size_t& used) {
  const std::int32_t window = static_cast<std::int32_t>(std::min<std::size_t>(4, size - i));
  std::int32_t offset = 0;
  UChar32 c;
  U8_NEXT(bytes + i, offset, window, c);
  used = static_cast<std::size_t>(offset);
  return c >= 0 && is_token_code_point(c);
}

}  // namespace

void fast_tokenizer_no_regex(std::string_view text, bool skip_first_token, bool skip_last_token,
                             TokenBuffer& buffer) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  if (buffer.size() >= TokenBuffer::kTokenLimit) return;
  bool preceded_by_star = false;  // the last separator was '*'
  std::size_t i = 0;
  for (;;) {
    // Separators up to the next run of token characters.
    std::size_t run_start;
    for (;;) {
      if (i >= size) return;
      const std::uint8_t kind = kClasses[bytes[i]];
      if (kind == kTokenByte) {
        run_start = i++;
        break;
      }
      if (kind == kNonAscii) {
        std::size_t used;
        if (non_ascii_is_token(bytes, size, i, used)) {
          run_start = i;
          i += used;
          break;
        }
        i += used;
        preceded_by_star = false;
        continue;
      }
      preceded_by_star = kind == kStar;
      ++i;
    }

    // The run, up to the separator that ends it or the end of the text.
    bool ended_by_star = false;
    std::size_t separator_length = 0;
    while (i < size) {
      const std::uint8_t kind = kClasses[bytes[i]];
      if (kind == kTokenByte) {
        ++i;
        continue;
      }
      if (kind == kNonAscii) {
        std::size_t used;
        if (non_ascii_is_token(bytes, size, i, used)) {
          i += used;
          continue;
        }
        separator_length = used;
        break;
      }
      ended_by_star = kind == kStar;
      separator_length = 1;
      break;
    }
    if (i >= size) {
      if (!skip_last_token && size - run_start >= 2 && !preceded_by_star) {
        buffer.push(seahash(text.substr(run_start)));
      }
      return;
    }
    if (i - run_start >= 2 && !ended_by_star && !preceded_by_star &&
        !(skip_first_token && run_start == 0)) {
      buffer.push(seahash(text.substr(run_start, i - run_start)));
      if (buffer.size() >= TokenBuffer::kTokenLimit) return;
    }
    preceded_by_star = ended_by_star;
    i += separator_length;
  }
}

}  // namespace tirn::utils
