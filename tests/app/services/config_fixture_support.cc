/*
 * Supplies signed configuration envelopes and a signature check that accepts the test key. The
 * envelope builders encode the configuration in Base64 and sign the prefix plus that encoded text,
 * not the raw JSON, while the bridge verifies through a separately loaded core library.
 */
#include "tests/app/services/config_fixture_support.h"

#include <dlfcn.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/core/config_signing_support.h"

namespace tirn::testing {

runtime::TirnCoreBridge& testSignerBridge() {
  // The bridge is made on first use and deliberately left alive, as is the library, so the
  // function pointers stay valid until the process ends. If loading throws, the next call tries
  // again.
  static runtime::TirnCoreBridge* bridge = [] {
    void* library = dlopen(TIRN_TEST_SIGNER_CORE, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw std::runtime_error(std::string("cannot load the test-signer core: ") + dlerror());
    using Verify = char* (*)(const char*, const char*);
    using Free = void (*)(char*);
    auto verify = reinterpret_cast<Verify>(dlsym(library, "tirn_verify_config_json"));
    auto release = reinterpret_cast<Free>(dlsym(library, "tirn_string_free"));
    if (!verify || !release) throw std::runtime_error("the test-signer core lacks its functions");
    runtime::CoreFunctions core = runtime::CoreFunctions::real();
    // Both functions are replaced together, because a string allocated by one library has to be
    // freed by the same one.
    core.verifyConfigJson = verify;
    core.stringFree = release;
    return new runtime::TirnCoreBridge(std::move(core));
  }();
  return *bridge;
}

services::ConfigSignatureCheck CountingCheck::check() {
  // The returned function keeps a pointer to this object, which must therefore outlive it and stay
  // in place.
  return [this](const std::string& payload, const std::string& signature) {
    ++calls;
    return testSignerBridge().verifyConfigJSON(payload, signature);
  };
}

std::string base64Of(const std::string& text) { return to_base64(text); }

std::string testSignatureOf(const std::string& payloadB64) {
  return sign_with_test_key(std::string(kTestConfigPrefix) + payloadB64);
}

std::string signedEnvelope(const std::string& config) {
  std::string payload = base64Of(config);
  return nlohmann::json{{"ok", true}, {"payload_b64", payload}, {"sig_b64", testSignatureOf(payload)}}.dump();
}

std::string envelopeWithForeignSignature(const std::string& config) {
  std::string payload = base64Of(config);
  return nlohmann::json{{"ok", true},
                        {"payload_b64", payload},
                        {"sig_b64", sign_with_other_key(std::string(kTestConfigPrefix) + payload)}}
      .dump();
}

}  // namespace tirn::testing
