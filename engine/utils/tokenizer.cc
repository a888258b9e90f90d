#include "engine/utils/tokenizer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/utils/seahash.h"

namespace tirn::utils {
namespace {

enum ByteClass : std::uint8_t {
  kSeparator = 0,
  kTokenByte = 1,  // ASCII letter or digit
  kStar = 2,
  kNonAscii = 3,   // starts (or continues) a multi-byte sequence: ask ICU
};

// Addresses are nearly all ASCII, so one table look-up decides a byte and
// only the rest goes to ICU's property tables.
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x80) {
      classes[c] = kNonAscii;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      classes[c] = kTokenByte;
    } else if (c == '*') {
      classes[c] = kStar;
    }
  }
  return classes;
}();

bool is_token_code_point(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const std::int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Decodes the code point at `i` within a window of at most four bytes, so
// offsets stay small whatever the length of the text; an ill-formed
// sequence is one separator. Returns whether it is a token character and
// sets `used` to its length in bytes.
bool non_ascii_is_token(const std::uint8_t* bytes, std::size_t size, std::size_t i,
                        std::size_t& used) {
  const std::int32_t window = static_cast<std::int32_t>(std::min<std::size_t>(4, size - i));
  std::int32_t offset = 0;
  UChar32 c;
  U8_NEXT(bytes + i, offset, window, c);
  used = static_cast<std::size_t>(offset);
  return c >= 0 && is_token_code_point(c);
}

constexpr std::size_t kBlock = 64;

// Of 64 bytes of a text from `from`: which are ASCII letters or digits,
// which are '*', and whether any is past ASCII. Bits past the end of the
// text are clear.
struct BlockBits {
  std::uint64_t token;
  std::uint64_t star;
  std::uint64_t non_ascii;  // any bit: a byte past ASCII is in the block
};

BlockBits block_bits(const std::uint8_t* bytes, std::size_t size, std::size_t from) {
  alignas(16) std::uint8_t padded[kBlock];
  const std::uint8_t* block = bytes + from;
  if (size - from < kBlock) {
    std::memset(padded, 0, kBlock);
    std::memcpy(padded, block, size - from);
    block = padded;
  }
  BlockBits bits{0, 0, 0};
#if defined(__SSE2__)
  // Letters: (byte | 0x20) - 'a' is at most 25; digits: byte - '0' is at
  // most 9 (unsigned, compared through the unsigned minimum).
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8('a');
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i letters = _mm_set1_epi8(25);
  const __m128i digits = _mm_set1_epi8(9);
  const __m128i star = _mm_set1_epi8('*');
  for (std::size_t k = 0; k < kBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
    const __m128i l = _mm_sub_epi8(_mm_or_si128(v, case_bit), a);
    const __m128i d = _mm_sub_epi8(v, zero);
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(l, letters), l);
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(d, digits), d);
    const auto token = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(is_letter, is_digit)));
    const auto stars = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, star)));
    bits.token |= std::uint64_t{token} << k;
    bits.star |= std::uint64_t{stars} << k;
    bits.non_ascii |= static_cast<std::uint32_t>(_mm_movemask_epi8(v));
  }
#else
  for (std::size_t k = 0; k < kBlock; ++k) {
    bits.token |= std::uint64_t{kClasses[block[k]] == kTokenByte} << k;
    bits.star |= std::uint64_t{kClasses[block[k]] == kStar} << k;
    bits.non_ascii |= block[k] >> 7;
  }
#endif
  return bits;
}

// seahash() of the run, from one 8-byte load when the run is that short and
// eight bytes can be read from its start.
std::uint64_t hash_run(const std::uint8_t* bytes, std::size_t size, std::size_t start,
                       std::size_t length) {
  if (length <= 8 && size - start >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + start, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return seahash_word(word & (~std::uint64_t{0} >> (64 - 8 * length)), length);
  }
  return seahash(std::string_view(reinterpret_cast<const char*>(bytes) + start, length));
}

// The tokenizer over an ASCII text, 64 bytes at a time from bit masks
// instead of byte by byte. Returns false as soon as it meets a block with a
// byte past ASCII (what it pushed until then is to be dropped). In ASCII every character is one byte, so the
// character before a run is the byte before it and the one that ends it is
// the byte after it: a run is a candidate when it starts after a byte that
// is not '*' and its second byte is a token byte too, and only candidates
// are looked at one by one.
bool ascii_tokens(std::string_view text, TokenSkip skip,
                  TokenBuffer& buffer) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::uint64_t token_before = 0;  // bit 0: the byte before the block is a token byte
  std::uint64_t star_before = 0;   // bit 0: the byte before the block is '*'
  for (std::size_t base = 0; base < size; base += kBlock) {
    const BlockBits bits = block_bits(bytes, size, base);
    if (bits.non_ascii != 0) return false;
    const std::uint64_t token = bits.token;
    const std::uint64_t starts = token & ~((token << 1) | token_before);
    // Bit 63's second byte is in the next block: left to the length test.
    std::uint64_t candidates =
        starts & ~((bits.star << 1) | star_before) & ((token >> 1) | (std::uint64_t{1} << 63));
    token_before = token >> 63;
    star_before = bits.star >> 63;
    while (candidates != 0) {
      const unsigned offset = static_cast<unsigned>(std::countr_zero(candidates));
      candidates &= candidates - 1;
      const std::size_t start = base + offset;
      const std::uint64_t stops = ~token >> offset;
      std::size_t end;
      if (stops != 0) {
        end = start + static_cast<std::size_t>(std::countr_zero(stops));
      } else {
        // The run goes on into the next block.
        end = base + kBlock;
        while (end < size && kClasses[bytes[end]] == kTokenByte) ++end;
      }
      if (end - start < 2) continue;
      if (end >= size) {
        if (!skip.last) buffer.push(seahash(text.substr(start)));
        return true;
      }
      if (bytes[end] == '*' || (skip.first && start == 0)) continue;
      buffer.push(hash_run(bytes, size, start, end - start));
      if (buffer.size() >= TokenBuffer::kTokenLimit) return true;
    }
  }
  return true;
}

}  // namespace

void fast_tokenizer_no_regex(std::string_view text, TokenSkip skip,
                             TokenBuffer& buffer) {
  if (buffer.size() >= TokenBuffer::kTokenLimit) return;
  // Nearly every address is ASCII; a text that is not starts over bytewise.
  const std::size_t before = buffer.size();
  if (ascii_tokens(text, skip, buffer)) return;
  buffer.truncate(before);
  fast_tokenizer_no_regex_bytewise(text, skip, buffer);
}

void fast_tokenizer_no_regex_bytewise(std::string_view text, TokenSkip skip,
                    TokenBuffer& buffer) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  if (buffer.size() >= TokenBuffer::kTokenLimit) return;
  bool preceded_by_star = false;  // the last separator was '*'
  std::size_t i = 0;
  for (;;) {
    // Separators up to the next run of token characters.
    std::size_t run_start;
    for (;;) {
      if (i >= size) return;
      const std::uint8_t kind = kClasses[bytes[i]];
      if (kind == kTokenByte) {
        run_start = i++;
        break;
      }
      if (kind == kNonAscii) {
        std::size_t used;
        if (non_ascii_is_token(bytes, size, i, used)) {
          run_start = i;
          i += used;
          break;
        }
        i += used;
        preceded_by_star = false;
        continue;
      }
      preceded_by_star = kind == kStar;
      ++i;
    }

    // The run, up to the separator that ends it or the end of the text.
    bool ended_by_star = false;
    std::size_t separator_length = 0;
    while (i < size) {
      const std::uint8_t kind = kClasses[bytes[i]];
      if (kind == kTokenByte) {
        ++i;
        continue;
      }
      if (kind == kNonAscii) {
        std::size_t used;
        if (non_ascii_is_token(bytes, size, i, used)) {
          i += used;
          continue;
        }
        separator_length = used;
        break;
      }
      ended_by_star = kind == kStar;
      separator_length = 1;
      break;
    }
    if (i >= size) {
      if (!skip.last && size - run_start >= 2 && !preceded_by_star) {
        buffer.push(seahash(text.substr(run_start)));
      }
      return;
    }
    if (i - run_start >= 2 && !ended_by_star && !preceded_by_star &&
        !(skip.first && run_start == 0)) {
      buffer.push(seahash(text.substr(run_start, i - run_start)));
      if (buffer.size() >= TokenBuffer::kTokenLimit) return;
    }
    preceded_by_star = ended_by_star;
    i += separator_length;
  }
}

}  // namespace tirn::utils
