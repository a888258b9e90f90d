// The signer of the administration configuration that this build trusts:
// the Ed25519 public key and the 5-byte prefix, both build settings
// (TIRN_CONFIG_PUBLIC_KEY, TIRN_CONFIG_PREFIX) held in constant data. Only a
// public key is ever built in.
#pragma once

#include "core/src/security.h"

namespace tirn {

const security::ConfigSigner& config_signer();

}  // namespace tirn
