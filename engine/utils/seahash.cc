#include "engine/utils/seahash.h"

#include <cstring>

namespace tirn {
namespace {

constexpr std::uint64_t kPrime = 0x6eed0e9da4d94a4fULL;

constexpr std::uint64_t diffuse(std::uint64_t x) {
  x *= kPrime;
  const std::uint64_t a = x >> 32;
  const std::uint64_t b = x >> 60;
  x ^= a >> b;
  x *= kPrime;
  return x;
}

// Little-endian read of up to eight bytes, zero-padded.
std::uint64_t read_le(const unsigned char* bytes, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
  return word;
}

}  // namespace

std::uint64_t seahash(std::string_view text) {
  std::uint64_t state[4] = {0x16f11fe89b0d677cULL, 0xb480a793d8e6c86cULL,
                            0x6fe2e5aaf078ebc9ULL, 0x14f994a4c5259381ULL};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::size_t lane = 0;
  std::size_t offset = 0;
  // Each 8-byte word (the last one zero-padded) goes to the next of the four
  // lanes in turn.
  while (offset < length) {
    const std::size_t take = length - offset < 8 ? length - offset : 8;
    state[lane] = diffuse(state[lane] ^ read_le(bytes + offset, take));
    lane = (lane + 1) & 3;
    offset += take;
  }
  return diffuse(state[0] ^ state[1] ^ state[2] ^ state[3] ^ static_cast<std::uint64_t>(length));
}

}  // namespace tirn
