# Writes INPUT into OUTPUT as the body of tirn::builtin_filter_list(), a byte
# array in constant data. Run with cmake -P at build time.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"core/src/builtin_filter_list.h\"

#include <cstddef>

namespace tirn {
namespace {
constexpr std::size_t kSize = ${size};
// One byte more than the text, so an empty list still makes a valid array.
constexpr char kBytes[kSize + 1] = {
${bytes}0};
}  // namespace

std::string_view builtin_filter_list() { return {kBytes, kSize}; }

}  // namespace tirn
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
