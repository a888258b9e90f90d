/*
 * Signs test messages with a fixed Ed25519 key pair and hands the signatures out as padded base64.
 * The pair is built from a hex seed on first use, checked against the separately stored public
 * key, then shared by test_signer, which gives out the public half, and sign_with_test_key, which
 * uses the secret half. Unreadable or mismatched key files throw, while a libsodium that fails to
 * start aborts. A second pair from a constant seed yields signatures that are well formed but
 * belong to another key.
 */
#include "tests/core/config_signing_support.h"

#include <sodium.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tirn::testing {
namespace {

std::string read_hex_line(const std::string& name) {
  std::ifstream in(std::string(TIRN_TEST_DATA_DIR) + "/" + name);
  std::string line;
  if (!std::getline(in, line)) throw std::runtime_error("cannot read " + name);
  return line;
}

template <std::size_t N>
std::array<unsigned char, N> from_hex(const std::string& hex) {
  std::array<unsigned char, N> out{};
  std::size_t length = 0;
  // With a null end pointer the decoder fails unless it consumes all the text, so a stray carriage
  // return left by getline is refused. The length test catches short input: 62 digits give 31
  // bytes where N is 32.
  if (sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != N) {
    throw std::runtime_error("bad hex: " + hex);
  }
  return out;
}

struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

KeyPair from_seed(const std::array<unsigned char, crypto_sign_SEEDBYTES>& seed) {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) std::abort();
  KeyPair pair;
  crypto_sign_seed_keypair(pair.public_key.data(), pair.secret_key.data(), seed.data());
  return pair;
}

const KeyPair& test_pair() {
  static const KeyPair pair = [] {
    KeyPair made = from_seed(from_hex<crypto_sign_SEEDBYTES>(
        read_hex_line("config-signing-test-key.seed")));
    if (made.public_key != from_hex<crypto_sign_PUBLICKEYBYTES>(
                               read_hex_line("config-signing-test-key.pub"))) {
      throw std::runtime_error("test key files do not belong together");
    }
    return made;
  }();
  return pair;
}

std::string sign(const KeyPair& pair, std::string_view message) {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       pair.secret_key.data());
  return to_base64({reinterpret_cast<const char*>(signature.data()), signature.size()});
}

}  // namespace

const security::ConfigSigner& test_signer() {
  static const security::ConfigSigner signer = [] {
    security::ConfigSigner made;
    made.public_key = test_pair().public_key;
    // Copies kPrefixSize characters unchecked, so kTestConfigPrefix must hold at least that many.
    for (std::size_t i = 0; i < security::kPrefixSize; ++i) made.prefix[i] = kTestConfigPrefix[i];
    return made;
  }();
  return signer;
}

std::string to_base64(std::string_view bytes) {
  if (sodium_init() < 0) std::abort();
  // The macro counts the terminating NUL: one byte needs 4 characters plus 1, and the resize below
  // brings 5 back to 4.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the encoder's NUL
  return out;
}

std::string sign_with_test_key(std::string_view message) { return sign(test_pair(), message); }

std::string sign_with_other_key(std::string_view message) {
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  seed.fill(7);
  static const KeyPair other = from_seed(seed);
  return sign(other, message);
}

}  // namespace tirn::testing
