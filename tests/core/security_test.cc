// The signed-configuration check against the test signer (see
// config_signing_support.h): strict base64, the signed message, the order of
// the checks and the exact verdict texts.
#include "core/src/security.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/core/config_signing_support.h"

namespace tirn::security {
namespace {

using ::tirn::testing::kTestConfigPrefix;
using ::tirn::testing::sign_with_other_key;
using ::tirn::testing::sign_with_test_key;
using ::tirn::testing::test_signer;
using ::tirn::testing::to_base64;

// Comparing optionals keeps two outcomes apart: empty text decodes to an empty string, while
// refused text gives nullopt.
TEST(DecodeBase64, StrictRules) {
  struct Case {
    const char* label;
    std::string text;
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"empty", "", std::string()},
      {"one byte", "QQ==", std::string("A")},
      {"two bytes", "QUI=", std::string("AB")},
      {"three bytes", "QUJD", std::string("ABC")},
      {"binary", "AP8=", std::string("\x00\xff", 2)},
      {"short padding", "QQ=", std::nullopt},
      {"no padding", "QQ", std::nullopt},
      {"padding where none belongs", "QUJD=", std::nullopt},
      {"extra padding", "QUI==", std::nullopt},
      {"non-zero trailing bits, one byte", "QR==", std::nullopt},
      {"non-zero trailing bits, two bytes", "QUJ=", std::nullopt},
      {"data after padding", "QQ==QQ==", std::nullopt},
      {"inner space", "Q Q==", std::nullopt},
      {"inner line break", "QU\nJD", std::nullopt},
      {"trailing line break", "QUJD\n", std::nullopt},
      {"url-safe alphabet", "-_-_", std::nullopt},
      {"padding only", "====", std::nullopt},
      {"lone character", "Q", std::nullopt},
      {"non-ASCII byte", "QUJ\xc3\xa9", std::nullopt},
      {"NUL byte", std::string("QU\0D", 4), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decode_base64(c.text), c.decoded);
  }
}

// The signature covers the prefix followed by the base64 text, not the decoded bytes: for "QUJD"
// the message is "TEST1QUJD".
std::string signed_prefix(std::string_view payload_text) {
  return std::string(kTestConfigPrefix) + std::string(payload_text);
}

// Each row's verdict also shows which check came first: signature decoding, then signature
// verification, then payload decoding, then UTF-8. A row meant for a later check therefore needs a
// payload signed exactly as it stands, or it would stop at invalid_signature.
TEST(VerifySignedConfig, VerdictTable) {
  const std::string config = R"({"maintenance":{"enabled":false},"posters":[]})";
  const std::string payload = to_base64(config);
  const std::string signature = sign_with_test_key(signed_prefix(payload));
  const std::string success = R"({"ok":true,"config":)" + config + "}";
  const std::string bad_sig = R"({"ok":false,"error":"bad_sig_b64"})";
  const std::string invalid = R"({"ok":false,"error":"invalid_signature"})";
  const std::string bad_payload = R"({"ok":false,"error":"bad_payload_b64"})";

  // The break sits after the eighth character, where trimming the ends cannot remove it. With the
  // intact payload's signature this text is invalid_signature; with a signature of its own it gets
  // as far as bad_payload_b64.
  const std::string broken_payload = payload.substr(0, 8) + "\n" + payload.substr(8);
  // The base64 is well formed, so only the lone 0xff inside the decoded text can cause the
  // refusal.
  const std::string not_utf8 = to_base64("{\"a\":\"\xff\"}");
  const std::string not_json = to_base64("not json at all");
  // An Ed25519 signature is 64 bytes. One byte less or more still decodes as base64, so the
  // verdict is invalid_signature, not bad_sig_b64.
  const std::string short_signature = to_base64(std::string(63, 'x'));
  const std::string long_signature = to_base64(std::string(65, 'x'));

  struct Case {
    const char* label;
    std::string payload;
    std::string signature;
    std::string verdict;
  };
  // The rows with outer white space reuse the signature of the bare payload, so they pass only if
  // trimming happens before verification. An empty signature is valid base64 of zero bytes and
  // hence fails as invalid_signature. A 64-byte signature encodes to 88 characters ending in "==",
  // so one more "=" breaks the padding.
  const Case cases[] = {
      {"valid", payload, signature, success},
      {"line breaks around both", "\r\n" + payload + "\n\n", "\n" + signature + "\r\n",
       success},
      {"spaces and tabs around both", " \t" + payload + " ", "\t" + signature + "  ", success},
      {"Unicode white space around the payload", "\u00a0" + payload + "\u3000", signature,
       success},
      {"line break inside the signature", payload,
       signature.substr(0, 10) + "\n" + signature.substr(10), bad_sig},
      {"signature not base64", payload, "not*base64", bad_sig},
      {"signature with non-canonical padding", payload, signature + "=", bad_sig},
      {"empty signature", payload, "", invalid},
      {"signature of 63 bytes", payload, short_signature, invalid},
      {"signature of 65 bytes", payload, long_signature, invalid},
      {"signature by another key", payload, sign_with_other_key(signed_prefix(payload)),
       invalid},
      {"signature without the prefix", payload, sign_with_test_key(payload), invalid},
      {"signature over the decoded bytes", payload, sign_with_test_key(signed_prefix(config)),
       invalid},
      {"signature over the decoded bytes, no prefix", payload, sign_with_test_key(config),
       invalid},
      {"line break inside the payload", broken_payload, signature, invalid},
      {"line break inside a payload signed as it stands", broken_payload,
       sign_with_test_key(signed_prefix(broken_payload)), bad_payload},
      {"payload not base64 but signed", "%%%", sign_with_test_key(signed_prefix("%%%")),
       bad_payload},
      {"payload not UTF-8", not_utf8, sign_with_test_key(signed_prefix(not_utf8)),
       std::string(kInvalidUtf8ConfigVerdict)},
      {"payload not JSON is inserted as it stands", not_json,
       sign_with_test_key(signed_prefix(not_json)), R"({"ok":true,"config":not json at all})"},
      {"empty payload signed", "", sign_with_test_key(signed_prefix("")),
       R"({"ok":true,"config":})"},
      {"both empty", "", "", invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(verify_signed_config(c.payload, c.signature, test_signer()), c.verdict);
  }
}

// The table compares against this same constant and would follow any change to it; the size pins
// its length independently.
TEST(VerifySignedConfig, FixedTexts) {
  EXPECT_EQ(kInvalidUtf8ConfigVerdict.size(), 42u);
}

// The explicit length keeps the NUL and the byte after it, so a result cut at the NUL would fail
// the comparison. This calls the layer that returns raw bytes, without the JSON wrapping of
// verify_signed_config.
TEST(VerifyEd25519, ReturnsDecodedBytesIncludingNul) {
  const std::string config("a\0b", 3);
  const std::string payload = to_base64(config);
  Expected<std::string, VerifyError> result =
      verify_ed25519(kTestConfigPrefix, payload, sign_with_test_key(signed_prefix(payload)),
                     test_signer().public_key);
  // Stops the test here on an error, because the next line dereferences the result.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, config);
}

}  // namespace
}  // namespace tirn::security
