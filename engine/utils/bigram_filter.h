// BigramFilter: the set of adjacent byte pairs of some texts, folded into
// 4096 bits, with ASCII letters lowered on both sides.
//
// A rule's pattern can occur in an address only when every pair of bytes
// of the pattern occurs there, so one look at the set per pair rejects most
// patterns that are not in the address without searching for them. A pair
// that shares a bit with another can let a pattern through that is not
// there; it never turns one away that is.
//
// What can be relied on: may_contain(p) is true whenever p, or p with its
// ASCII letters lowered or raised, is a substring of a text that was added
// (ASCII letters compared without case). Texts shorter than two bytes are
// always reported possible.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tirn {

class BigramFilter {
 public:
  // Adds the pairs of `text`; `lowered` says its ASCII letters are lower
  // case already, which saves folding every byte.
  void add(std::string_view text, bool lowered) {
    if (text.size() < 2) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (lowered) {
      for (std::size_t i = 1; i < text.size(); ++i) set(slot(bytes[i - 1], bytes[i]));
      return;
    }
    unsigned previous = fold(bytes[0]);
    for (std::size_t i = 1; i < text.size(); ++i) {
      const unsigned current = fold(bytes[i]);
      set(slot(previous, current));
      previous = current;
    }
  }

  bool may_contain(std::string_view pattern) const {
    if (pattern.size() < 2) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(pattern.data());
    unsigned previous = fold(bytes[0]);
    for (std::size_t i = 1; i < pattern.size(); ++i) {
      const unsigned current = fold(bytes[i]);
      if (!test(slot(previous, current))) return false;
      previous = current;
    }
    return true;
  }

  // The bit of the pair (first, second), both bytes ASCII-folded already;
  // below kBits. Rules keep a few of these beside the buffer to be tested
  // with has() without reading their text.
  static unsigned slot(unsigned first, unsigned second) {
    return (((first << 8) | second) * 0x9E3779B1u) >> 22;
  }
  static unsigned fold(unsigned byte) { return byte - 'A' < 26u ? byte + ('a' - 'A') : byte; }
  bool has(unsigned slot) const { return test(slot); }

  static constexpr unsigned kBits = 1024;

 private:
  void set(unsigned bit) { words_[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
  bool test(unsigned bit) const { return (words_[bit >> 6] >> (bit & 63)) & 1; }

  std::array<std::uint64_t, kBits / 64> words_{};
};

}  // namespace tirn
