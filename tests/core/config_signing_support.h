// The TEST signer of configurations: a key pair made for the tests only and
// kept in tests/data/config-signing-test-key.{pub,seed}. No build trusts it
// except the test builds; the project's own private key is never in the tree.
#pragma once

#include <string>
#include <string_view>

#include "core/src/security.h"

namespace tirn::testing {

inline constexpr std::string_view kTestConfigPrefix = "TEST1";

// The public key and prefix that the test builds trust.
const security::ConfigSigner& test_signer();

// Standard padded base64 of `bytes`.
std::string to_base64(std::string_view bytes);

// Base64 of the Ed25519 signature of `message` with the test key.
std::string sign_with_test_key(std::string_view message);

// Base64 of the signature of `message` with some other key.
std::string sign_with_other_key(std::string_view message);

}  // namespace tirn::testing
