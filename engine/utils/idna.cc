#include "engine/utils/idna.h"

#include <unicode/idna.h>
#include <unicode/bytestream.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tirn {
namespace {

const icu::IDNA* uts46() {
  // Built once per process; ICU's IDNA object is immutable and thread-safe.
  static const icu::IDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::IDNA* idna = icu::IDNA::createUTS46Instance(UIDNA_NONTRANSITIONAL_TO_ASCII, status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return instance;
}

// Checks that URL parsers leave off (CheckHyphens and VerifyDnsLength false).
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                         UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                         UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

bool is_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

namespace {

// A-Z lowered in all eight bytes of a word at once: a byte's high bit in
// `upper` is set when the byte is below 0x80 and its value lies in 'A'..'Z'
// (the additions cannot carry across bytes), and 0x80 >> 2 is the 0x20 that
// lowers a letter.
std::uint64_t lower_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t low_bits = word & ~kHigh;
  const std::uint64_t at_least_a = low_bits + kOnes * (0x80 - 'A');
  const std::uint64_t past_z = low_bits + kOnes * (0x80 - 'Z' - 1);
  const std::uint64_t upper = at_least_a & ~past_z & ~word & kHigh;
  return word | (upper >> 2);
}

}  // namespace

void ascii_lowercase_in_place(char* bytes, std::size_t size) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, the last block overlapping the one before
  // (lowering a byte twice changes nothing).
  if (size >= 16) {
    const __m128i a = _mm_set1_epi8('A');
    const __m128i letters = _mm_set1_epi8(25);
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const auto lower_at = [&](std::size_t at) {
      auto* block = reinterpret_cast<__m128i*>(bytes + at);
      const __m128i v = _mm_loadu_si128(block);
      const __m128i shifted = _mm_sub_epi8(v, a);
      const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(shifted, letters), shifted);
      _mm_storeu_si128(block, _mm_or_si128(v, _mm_and_si128(upper, case_bit)));
    };
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) lower_at(at);
    if (at < size) lower_at(size - 16);
    return;
  }
#endif
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    word = lower_word(word);
    std::memcpy(bytes + i, &word, sizeof word);
  }
  for (; i < size; ++i) {
    if (bytes[i] >= 'A' && bytes[i] <= 'Z') bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
  }
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  ascii_lowercase_in_place(out.data(), out.size());
  return out;
}

std::optional<std::string> host_to_ascii(std::string_view host) {
  if (is_ascii(host)) return ascii_lowercase(host);
  const icu::IDNA* idna = uts46();
  if (idna == nullptr) return std::nullopt;
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  icu::IDNAInfo info;
  UErrorCode status = U_ZERO_ERROR;
  idna->nameToASCII_UTF8(icu::StringPiece(host.data(), static_cast<int32_t>(host.size())), sink,
                         info, status);
  if (U_FAILURE(status)) return std::nullopt;
  if ((info.getErrors() & ~kIgnoredErrors) != 0) return std::nullopt;
  return out;
}

}  // namespace tirn
