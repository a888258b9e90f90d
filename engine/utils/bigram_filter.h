// BigramFilter: the set of adjacent byte pairs of some texts, folded into
// 1024 bits, with ASCII letters lowered on both sides.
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirn {

class BigramFilter {
 public:
  // Adds the pairs of `text`; `lowered` says its ASCII letters are lower
  // case already, which saves folding every byte.
  void add(std::string_view text, bool lowered) {
    if (text.size() < 2) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 1;  // the second byte of the next pair
#if defined(__SSE2__)
    // Sixteen pairs at a time: their slots come from 16-bit multiplies (the
    // top half of the 32-bit product of a 16-bit pair is the top half of
    // pair * low half plus the low half of pair * high half), and only the
    // bit setting is done one pair at a time.
    const __m128i low_factor = _mm_set1_epi16(static_cast<short>(kFactor & 0xFFFF));
    const __m128i high_factor = _mm_set1_epi16(static_cast<short>(kFactor >> 16));
    const auto add_block = [&](std::size_t second) __attribute__((always_inline)) {
      __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + second - 1));
      __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + second));
      if (!lowered) {
        firsts = fold16(firsts);
        seconds = fold16(seconds);
      }
      // Lane j: the second byte low, the first high, as (first << 8) | second.
      set_lanes(slots16(_mm_unpacklo_epi8(seconds, firsts), low_factor, high_factor));
      set_lanes(slots16(_mm_unpackhi_epi8(seconds, firsts), low_factor, high_factor));
    };
    for (; i + 16 <= text.size(); i += 16) add_block(i);
    // Many pairs left: the last sixteen, overlapping pairs already set
    // (setting a bit twice changes nothing); a few: one at a time below.
    if (text.size() - i >= 8 && text.size() > 16) {
      add_block(text.size() - 16);
      return;
    }
#endif
    for (; i < text.size(); ++i) {
      if (lowered) {
        set(slot(bytes[i - 1], bytes[i]));
      } else {
        set(slot(fold(bytes[i - 1]), fold(bytes[i])));
      }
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
    return (((first << 8) | second) * kFactor) >> 22;
  }
  static unsigned fold(unsigned byte) { return byte - 'A' < 26u ? byte + ('a' - 'A') : byte; }
  bool has(unsigned slot) const { return test(slot); }

  static constexpr unsigned kBits = 1024;

 private:
  static constexpr std::uint32_t kFactor = 0x9E3779B1u;  // multiplicative hashing

#if defined(__SSE2__)
  // A-Z lowered in sixteen bytes: 'A' + k for k below 26 is the only way
  // byte - 'A' can stay at most 25 (unsigned).
  static __m128i fold16(__m128i bytes) {
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('A'));
    const __m128i is_upper = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(25)), shifted);
    return _mm_add_epi8(bytes, _mm_and_si128(is_upper, _mm_set1_epi8(0x20)));
  }
  // slot() of eight 16-bit pairs: bits 22 to 31 of pair * kFactor.
  static __m128i slots16(__m128i pairs, __m128i low_factor, __m128i high_factor) {
    const __m128i top = _mm_add_epi16(_mm_mulhi_epu16(pairs, low_factor),
                                      _mm_mullo_epi16(pairs, high_factor));
    return _mm_srli_epi16(top, 6);
  }
  void set_lanes(__m128i slots) {
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 0)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 1)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 2)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 3)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 4)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 5)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 6)));
    set(static_cast<unsigned>(_mm_extract_epi16(slots, 7)));
  }
#endif

  void set(unsigned bit) { words_[bit >> 6] |= std::uint64_t{1} << (bit & 63); }
  bool test(unsigned bit) const { return (words_[bit >> 6] >> (bit & 63)) & 1; }

  std::array<std::uint64_t, kBits / 64> words_{};
};

}  // namespace tirn
