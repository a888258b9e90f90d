#pragma once
#include <cstdint>
#include <string_view>

namespace tirn {

// SeaHash over the bytes of `text`, with the published algorithm and its four
// standard seeds. Stable across runs, processes and machines: hashes written
// into the flat buffer are looked up later with hashes of request texts.
std::uint64_t seahash(std::string_view text);

}  // namespace tirn
