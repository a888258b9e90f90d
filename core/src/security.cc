#include "core/src/security.h"

#include <sodium.h>

#include <cstdlib>

#include "core/src/utf8.h"
#include "engine/utils/unicode_text.h"

namespace tirn::security {
namespace {

// sodium_init is thread-safe and idempotent; a failure means the library
// cannot run at all, which is an internal fault.
void ensure_sodium() {
  static const bool ready = [] {
    if (sodium_init() < 0) std::abort();
    return true;
  }();
  (void)ready;
}

}  // namespace

std::string_view reason_word(VerifyError error) {
  switch (error) {
    case VerifyError::kBadSigB64:
      return "bad_sig_b64";
    case VerifyError::kInvalidSignature:
      return "invalid_signature";
    case VerifyError::kBadPayloadB64:
      return "bad_payload_b64";
  }
  std::abort();
}

std::optional<std::string> decode_base64(std::string_view text) {
  ensure_sodium();
  // The original variant already insists on canonical padding, zero trailing
  // bits and no foreign bytes; passing no ignore set and no end pointer
  // makes any unconsumed byte a failure as well.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

Expected<std::string, VerifyError> verify_ed25519(
    std::string_view prefix, std::string_view payload, std::string_view signature,
    const std::array<unsigned char, kPublicKeySize>& public_key) {
  ensure_sodium();
  std::optional<std::string> signature_bytes = decode_base64(trim_unicode_whitespace(signature));
  if (!signature_bytes) return VerifyError::kBadSigB64;

  // The signature covers the base64 characters themselves, so a signer never
  // has to agree with us on how the configuration bytes were encoded.
  std::string_view payload_text = trim_unicode_whitespace(payload);
  std::string message;
  message.reserve(prefix.size() + payload_text.size());
  message.append(prefix).append(payload_text);
  if (signature_bytes->size() != kSignatureSize ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature_bytes->data()),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), public_key.data()) != 0) {
    return VerifyError::kInvalidSignature;
  }

  std::optional<std::string> decoded = decode_base64(payload_text);
  if (!decoded) return VerifyError::kBadPayloadB64;
  return std::move(*decoded);
}

std::string verify_signed_config(std::string_view payload, std::string_view signature,
                                 const ConfigSigner& signer) {
  Expected<std::string, VerifyError> result =
      verify_ed25519(signer.prefix_text(), payload, signature, signer.public_key);
  if (!result) {
    std::string verdict = R"({"ok":false,"error":")";
    verdict.append(reason_word(result.error())).append("\"}");
    return verdict;
  }
  if (!is_valid_utf8(*result)) return std::string(kInvalidUtf8ConfigVerdict);
  std::string verdict = R"({"ok":true,"config":)";
  verdict.append(*result).append("}");
  return verdict;
}

}  // namespace tirn::security
