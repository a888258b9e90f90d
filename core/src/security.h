// The signed-configuration check: an Ed25519 signature over a fixed prefix
// and the configuration's base64 text, then the decoded configuration.
//
// The functions are pure (no state between calls) and may run on any thread
// at any time; the crypto library is initialised once, thread-safely, on
// first use. The key and prefix are passed in, so tests can check against
// a test signer while the library uses its build settings (config_signer.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/utils/expected.h"

namespace tirn::security {

inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kPrefixSize = 5;

// Who signs configurations: the Ed25519 public key and the domain-separation
// prefix put in front of the signed text.
struct ConfigSigner {
  std::array<unsigned char, kPublicKeySize> public_key{};
  std::array<char, kPrefixSize> prefix{};

  std::string_view prefix_text() const { return {prefix.data(), prefix.size()}; }
};

// Why a signed text was refused. The reason words are part of the verdict.
enum class VerifyError {
  kBadSigB64,         // the signature text is not strict base64
  kInvalidSignature,  // not a valid signature of the signer over the text
  kBadPayloadB64,     // signed correctly, but the payload is not strict base64
};

std::string_view reason_word(VerifyError error);

// Strict standard base64: alphabet A-Z a-z 0-9 + /, "=" padding required and
// canonical, non-zero trailing bits refused, no other byte anywhere (inner
// white space included). The empty text decodes to zero bytes.
std::optional<std::string> decode_base64(std::string_view text);

// Trims white space around both texts, checks the signature (strict base64
// of 64 bytes) over prefix + trimmed payload TEXT, then decodes the payload.
// REQUIRES: prefix.size() == kPrefixSize.
Expected<std::string, VerifyError> verify_ed25519(
    std::string_view prefix, std::string_view payload, std::string_view signature,
    const std::array<unsigned char, kPublicKeySize>& public_key);

// The verdict JSON text: {"ok":true,"config":<decoded text as it stands>},
// {"ok":false,"error":"<reason>"}, or the fixed invalid_utf8_config verdict
// when the decoded payload is not UTF-8.
std::string verify_signed_config(std::string_view payload, std::string_view signature,
                                 const ConfigSigner& signer);

inline constexpr std::string_view kInvalidUtf8ConfigVerdict =
    R"({"ok":false,"error":"invalid_utf8_config"})";

}  // namespace tirn::security
