// Well-formedness of UTF-8 text at the interface's edge.
#pragma once

#include <string_view>

namespace tirn {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). NUL bytes are well-formed.
bool is_valid_utf8(std::string_view text);

}  // namespace tirn
