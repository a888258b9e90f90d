#include "engine/utils/idna.h"

#include <unicode/idna.h>
#include <unicode/bytestream.h>
#include <unicode/utypes.h>

#include <memory>
#include <mutex>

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

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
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
