// Unicode-aware trimming and lower-casing of UTF-8 text.
//
// White space is the Unicode White_Space property (ICU), so besides the ASCII
// blanks it covers U+000B, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. Input may be any bytes: an ill-formed
// UTF-8 sequence is never white space, so trimming stops at it and the
// returned view always lies inside the input.
#pragma once

#include <string>
#include <string_view>

namespace tirn {

std::string_view trim_unicode_whitespace(std::string_view text);
std::string_view trim_unicode_whitespace_start(std::string_view text);
std::string_view trim_unicode_whitespace_end(std::string_view text);

// Full Unicode lower-casing, locale independent (root locale). Ill-formed
// UTF-8 bytes are copied unchanged.
std::string unicode_lowercase(std::string_view text);

}  // namespace tirn
