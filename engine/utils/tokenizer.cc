#include "engine/utils/tokenizer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "engine/utils/seahash.h"

namespace tirn::utils {
namespace {

bool is_token_code_point(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const std::int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

void fast_tokenizer_no_regex(std::string_view text, bool skip_first_token, bool skip_last_token,
                             TokenBuffer& buffer) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  bool in_run = false;
  std::size_t run_start = 0;
  bool preceded_by_star = false;  // the last non-token character was '*'

  std::size_t i = 0;
  while (i < text.size()) {
    if (buffer.size() >= TokenBuffer::kTokenLimit) return;
    const std::size_t at = i;
    const std::uint8_t byte = bytes[i];
    bool token_char;
    bool is_star = false;
    if (byte < 0x80) {
      token_char = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                   (byte >= '0' && byte <= '9');
      is_star = byte == '*';
      ++i;
    } else {
      // Decode within a window of at most four bytes so offsets stay small
      // whatever the length of the text; an ill-formed sequence is one
      // separator.
      const std::int32_t window =
          static_cast<std::int32_t>(std::min<std::size_t>(4, text.size() - i));
      std::int32_t used = 0;
      UChar32 c;
      U8_NEXT(bytes + i, used, window, c);
      token_char = c >= 0 && is_token_code_point(c);
      i += static_cast<std::size_t>(used);
    }

    if (token_char) {
      if (!in_run) {
        in_run = true;
        run_start = at;
      }
      continue;
    }
    if (in_run) {
      in_run = false;
      if (at - run_start >= 2 && !is_star && !preceded_by_star &&
          !(skip_first_token && run_start == 0)) {
        buffer.push(seahash(text.substr(run_start, at - run_start)));
      }
    }
    preceded_by_star = is_star;
  }

  if (in_run && !skip_last_token && text.size() - run_start >= 2 && !preceded_by_star) {
    buffer.push(seahash(text.substr(run_start)));
  }
}

}  // namespace tirn::utils
