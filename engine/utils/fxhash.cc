/*
 * Folds a byte string into two seeded 64-bit words, then multiplies those together for the digest.
 * Texts up to 16 bytes go straight into the words; longer ones first pass through a loop of
 * 16-byte blocks.
 */
#include "engine/utils/fxhash.h"

namespace tirn {
namespace {

constexpr std::uint64_t kSeed1 = 0x243f6a8885a308d3ULL;
constexpr std::uint64_t kSeed2 = 0x13198a2e03707344ULL;
// Keeps runs of zero words from collapsing the state to zero.
constexpr std::uint64_t kPreventZeroCollapse = 0xa4093822299f31d0ULL;

// Folding in the high half keeps the product bits a plain 64-bit multiply would drop.
std::uint64_t multiply_mix(std::uint64_t x, std::uint64_t y) {
  const unsigned __int128 full = static_cast<unsigned __int128>(x) * y;
  return static_cast<std::uint64_t>(full) ^ static_cast<std::uint64_t>(full >> 64);
}

// Built by shifts, so byte order and alignment don't affect the value.
std::uint64_t load_u64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

std::uint64_t load_u32(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

}  // namespace

std::uint64_t FxHasher::hash_bytes(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size();
  std::uint64_t s0 = kSeed1;
  std::uint64_t s1 = kSeed2;
  if (len <= 16) {
    if (len >= 8) {
      s0 ^= load_u64(bytes);
      // Overlaps the first load below 16 bytes: 11 bytes are read as 0-7 and 3-10.
      s1 ^= load_u64(bytes + len - 8);
    } else if (len >= 4) {
      s0 ^= load_u32(bytes);
      s1 ^= load_u32(bytes + len - 4);
    } else if (len > 0) {
      s0 ^= bytes[0];
      // For one byte all three indexes are 0.
      s1 ^= (std::uint64_t{bytes[len - 1]} << 8) | bytes[len / 2];
    }
  } else {
    std::size_t offset = 0;
    // Leaves 1 to 16 bytes unread: 32 bytes take one round, 33 take two.
    while (offset < len - 16) {
      const std::uint64_t x = load_u64(bytes + offset);
      const std::uint64_t y = load_u64(bytes + offset + 8);
      const std::uint64_t t = multiply_mix(s0 ^ x, kPreventZeroCollapse ^ y);
      s0 = s1;
      s1 = t;
      offset += 16;
    }
    s0 ^= load_u64(bytes + len - 16);
    s1 ^= load_u64(bytes + len - 8);
  }
  // Without the length, an empty text and up to sixteen zero bytes would hash alike.
  return multiply_mix(s0, s1) ^ static_cast<std::uint64_t>(len);
}

}  // namespace tirn
