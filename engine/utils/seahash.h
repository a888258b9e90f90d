#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tirn {

// SeaHash over the bytes of `text`, with the published algorithm and its four
// standard seeds. Stable across runs, processes and machines: hashes written
// into the flat buffer are looked up later with hashes of request texts.
// Inline: requests hash a dozen or more short texts each, and the call
// costs as much as hashing a short token.
inline std::uint64_t seahash(std::string_view text);

// seahash() of a text of 1 to 8 bytes, given as those bytes in a
// little-endian word with the unused high bytes zero: callers that have the
// word already (from one load) skip the tail loads. One lane takes the word,
// so the other three keep their seeds.
inline std::uint64_t seahash_word(std::uint64_t word, std::size_t length);

namespace seahash_detail {

constexpr std::uint64_t kPrime = 0x6eed0e9da4d94a4fULL;

constexpr std::uint64_t diffuse(std::uint64_t x) {
  x *= kPrime;
  const std::uint64_t a = x >> 32;
  const std::uint64_t b = x >> 60;
  x ^= a >> b;
  x *= kPrime;
  return x;
}

// Little-endian loads whatever the alignment (memcpy compiles to one load).
inline std::uint64_t load_le64(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline std::uint64_t load_le32(const unsigned char* bytes) {
  std::uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// The last 1 to 7 bytes as a zero-padded little-endian word, without a byte
// loop: two overlapping 4-byte loads, or three single bytes (which may be the
// same byte) for 1 to 3.
inline std::uint64_t load_tail(const unsigned char* bytes, std::size_t count) {
  if (count >= 4) {
    return load_le32(bytes) | (load_le32(bytes + count - 4) << (8 * (count - 4)));
  }
  return std::uint64_t{bytes[0]} | (std::uint64_t{bytes[count / 2]} << (8 * (count / 2))) |
         (std::uint64_t{bytes[count - 1]} << (8 * (count - 1)));
}

}  // namespace seahash_detail

inline std::uint64_t seahash_word(std::uint64_t word, std::size_t length) {
  using namespace seahash_detail;
  constexpr std::uint64_t kOtherLanes = 0xb480a793d8e6c86cULL ^ 0x6fe2e5aaf078ebc9ULL ^ 0x14f994a4c5259381ULL;
  return diffuse(diffuse(0x16f11fe89b0d677cULL ^ word) ^ kOtherLanes ^ static_cast<std::uint64_t>(length));
}

inline std::uint64_t seahash(std::string_view text) {
  using namespace seahash_detail;
  std::uint64_t a = 0x16f11fe89b0d677cULL;
  std::uint64_t b = 0xb480a793d8e6c86cULL;
  std::uint64_t c = 0x6fe2e5aaf078ebc9ULL;
  std::uint64_t d = 0x14f994a4c5259381ULL;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  // Each 8-byte word (the last one zero-padded) goes to the next of the four
  // lanes in turn: whole 32-byte blocks first, then what is left.
  std::size_t left = length;
  for (; left >= 32; left -= 32, bytes += 32) {
    a = diffuse(a ^ load_le64(bytes));
    b = diffuse(b ^ load_le64(bytes + 8));
    c = diffuse(c ^ load_le64(bytes + 16));
    d = diffuse(d ^ load_le64(bytes + 24));
  }
  // At most three whole words and a tail are left, for lanes a, b, c, d in
  // that order.
  if (left >= 8) {
    a = diffuse(a ^ load_le64(bytes));
    bytes += 8;
    left -= 8;
    if (left >= 8) {
      b = diffuse(b ^ load_le64(bytes));
      bytes += 8;
      left -= 8;
      if (left >= 8) {
        c = diffuse(c ^ load_le64(bytes));
        bytes += 8;
        left -= 8;
        if (left > 0) d = diffuse(d ^ load_tail(bytes, left));
      } else if (left > 0) {
        c = diffuse(c ^ load_tail(bytes, left));
      }
    } else if (left > 0) {
      b = diffuse(b ^ load_tail(bytes, left));
    }
  } else if (left > 0) {
    a = diffuse(a ^ load_tail(bytes, left));
  }
  return diffuse(a ^ b ^ c ^ d ^ static_cast<std::uint64_t>(length));
}

}  // namespace tirn
