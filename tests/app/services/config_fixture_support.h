// What the configuration and update tests share: a bridge over a real core
// that trusts the TEST signer (the tirn_core_test_signer library, loaded at
// run time so it does not clash with the linked core), envelopes signed
// with the test key, and a profile of its own with user defaults and an
// HTTP session.
#pragma once

#include <memory>
#include <string>

#include "app/runtime/tirn_core_bridge.h"
#include "app/services/tavix_security_manager.h"
#include "platform/http_session.h"
#include "platform/user_defaults.h"
#include "tests/platform/profile_support.h"

namespace tirn::testing {

// The bridge over the test-signer core. Throws when the library is missing.
runtime::TirnCoreBridge& testSignerBridge();

// A signature check over testSignerBridge() that counts its calls.
struct CountingCheck {
  int calls = 0;
  services::ConfigSignatureCheck check();
};

// The reply body {"ok":true,"payload_b64":...,"sig_b64":...} for the
// configuration text `config`, signed with the test key.
std::string signedEnvelope(const std::string& config);
// The same payload signed with another key.
std::string envelopeWithForeignSignature(const std::string& config);
// Base64 of `text`, and its signature with the test key.
std::string base64Of(const std::string& text);
std::string testSignatureOf(const std::string& payloadB64);

// A private profile with its user defaults and an HTTP session.
struct ServiceProfile {
  TemporaryProfile profile;
  std::unique_ptr<platform::UserDefaults> defaults =
      std::make_unique<platform::UserDefaults>(profile.defaultsPath());
  platform::HttpSession http;

  std::string cachePath() const { return profile.directories().data + "/tavix_signed_cfg.json"; }
  // Reads the defaults file again, as a restarted process would.
  void restartDefaults() { defaults = std::make_unique<platform::UserDefaults>(profile.defaultsPath()); }
};

}  // namespace tirn::testing
