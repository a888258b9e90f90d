// The exported functions as a C++ caller sees them: in-band answers for
// absent and bad arguments, owned texts, and the handle-free functions
// running on other threads while an engine is in use. The signature verdicts
// against a signer are covered by security_test.cc and, through a core that
// trusts the test key, by tirn_core_c_test.c.
#include "tirn_core.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Takes an owned result text and releases it.
std::string take(char* text) {
  EXPECT_NE(text, nullptr);
  std::string copy = text ? text : "";
  tirn_string_free(text);
  return copy;
}

const char kEmptyAnswer[] = R"({"hide_selectors":[],"injected_script":"","generichide":false})";

TEST(TirnCore, NullEngineGivesInBandAnswers) {
  EXPECT_EQ(take(tirn_cosmetic_resources(nullptr, "https://www.youtube.com/")), kEmptyAnswer);
  EXPECT_EQ(take(tirn_cosmetic_resources(nullptr, nullptr)), kEmptyAnswer);
  EXPECT_FALSE(tirn_should_block_dns_domain(nullptr, "doubleclick.net"));
  tirn_engine_free(nullptr);
  tirn_string_free(nullptr);
}

TEST(TirnCore, EngineFromAnyExtraTextAnswersBadAddressesWithTheEmptyAnswer) {
  const char* extras[] = {nullptr, "", "   \n", "\xff\xfe not UTF-8", "||ads.example.com^\n"};
  for (const char* extra : extras) {
    SCOPED_TRACE(extra ? extra : "(null)");
    TirnEngineHandle* engine = tirn_engine_new(extra);
    ASSERT_NE(engine, nullptr);
    const char* urls[] = {nullptr, "", "not an address", "\xc3("};
    for (const char* url : urls) {
      EXPECT_EQ(take(tirn_cosmetic_resources(engine, url)), kEmptyAnswer);
    }
    EXPECT_FALSE(tirn_should_block_dns_domain(engine, nullptr));
    EXPECT_FALSE(tirn_should_block_dns_domain(engine, "\xff.example.com"));
    EXPECT_FALSE(tirn_should_block_dns_domain(engine, "..."));
    EXPECT_FALSE(tirn_should_block_dns_domain(engine, "  "));
    tirn_engine_free(engine);
  }
}

TEST(TirnCore, ConversionOfAnEmptyListIsAnEmptyArray) {
  EXPECT_EQ(take(tirn_convert_to_ios_content_blocking("")), "[]");
}

TEST(TirnCore, AbsentVerifyArgumentsCountAsEmptyTexts) {
  // The empty signature decodes to no bytes, which is no valid signature.
  const std::string invalid = R"({"ok":false,"error":"invalid_signature"})";
  EXPECT_EQ(take(tirn_verify_config_json(nullptr, nullptr)), invalid);
  EXPECT_EQ(take(tirn_verify_config_json("\xff", "\xfe")), invalid);
  EXPECT_EQ(take(tirn_verify_config_json("QUJD", "@@")),
            R"({"ok":false,"error":"bad_sig_b64"})");
}

TEST(TirnCore, HandleFreeFunctionsRunBesideAnEngineInUse) {
  TirnEngineHandle* engine = tirn_engine_new(nullptr);
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([] {
      for (int i = 0; i < 3; ++i) {
        char* rules = tirn_convert_to_ios_content_blocking(nullptr);
        EXPECT_NE(rules, nullptr);
        tirn_string_free(rules);
        tirn_string_free(tirn_verify_config_json("QUJD", "QUJD"));
      }
    });
  }
  for (int i = 0; i < 50; ++i) {
    tirn_string_free(tirn_cosmetic_resources(engine, "https://www.reddit.com/"));
    tirn_should_block_dns_domain(engine, "doubleclick.net");
  }
  for (std::thread& worker : workers) worker.join();
  tirn_engine_free(engine);
}

}  // namespace
