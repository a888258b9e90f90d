# Run by tirn_embed_text (cmake -P): writes OUTPUT, a header holding the bytes
# of INPUT as `tirn::embedded::SYMBOL`.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen bytes a line keeps the header readable in a diff tool.
string(REPEAT "'[^']+'," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
set(content "// Generated at build time from ${SOURCE_NAME}; do not edit.
#pragma once

#include <cstddef>
#include <string_view>

namespace tirn::embedded {

inline constexpr char ${SYMBOL}Bytes[${byte_count} + 1] = {
    ${bytes}'\\0'};
// The text of ${SOURCE_NAME}, byte for byte.
inline constexpr std::string_view ${SYMBOL}{${SYMBOL}Bytes, ${byte_count}};

}  // namespace tirn::embedded
")
# Rewrite only on change, so that dependants are not rebuilt needlessly.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
