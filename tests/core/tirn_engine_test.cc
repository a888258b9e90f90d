// The facade's own logic: which host a host-name check looks up, and the
// cosmetic JSON writer's exact text.
#include "core/src/tirn_engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tirn {
namespace {

TEST(DnsLookupHost, TrimsAndDropsTrailingDots) {
  struct Case {
    const char* label;
    std::string host;
    std::optional<std::string> looked_up;
  };
  const Case cases[] = {
      {"plain", "ads.example.com", "ads.example.com"},
      {"one trailing dot", "ads.example.com.", "ads.example.com"},
      {"several trailing dots", "ads.example.com...", "ads.example.com"},
      {"white space around", " \t\nads.example.com \r\n", "ads.example.com"},
      {"Unicode white space around", "\u2003ads.example.com\u00a0", "ads.example.com"},
      {"dots after white space is trimmed", " example.com. ", "example.com"},
      {"white space inside is kept", "ads .example.com", "ads .example.com"},
      {"case is kept", "Ads.Example.COM", "Ads.Example.COM"},
      {"leading dot is kept", ".example.com", ".example.com"},
      {"empty", "", std::nullopt},
      {"white space only", " \t\n", std::nullopt},
      {"dots only", "...", std::nullopt},
      {"single label", "localhost", std::nullopt},
      {"single label with trailing dots", "doubleclick..", std::nullopt},
      {"white space before a trailing dot is not trimmed", "example .", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<std::string_view> got = dns_lookup_host(c.host);
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.looked_up);
  }
}

TEST(DnsCheckSource, IsAnHttpsAddressOfOurOwnLocalHost) {
  EXPECT_EQ(kDnsCheckSourceUrl.size(), 19u);
  EXPECT_TRUE(kDnsCheckSourceUrl.starts_with("https://"));
  EXPECT_TRUE(kDnsCheckSourceUrl.ends_with(".local/"));
}

TEST(CosmeticJson, EmptyAnswerIsTheFixedText) {
  EXPECT_EQ(kEmptyCosmeticJson.size(), 62u);
  EXPECT_EQ(write_cosmetic_json(CosmeticResult{}), std::string(kEmptyCosmeticJson));
}

TEST(CosmeticJson, WritesMembersInOrderAndEscapesLikeTheCore) {
  struct Case {
    const char* label;
    CosmeticResult result;
    std::string json;
  };
  const Case cases[] = {
      {"sorted selectors", {{"#banner", ".ad"}, "", false},
       R"({"hide_selectors":["#banner",".ad"],"injected_script":"","generichide":false})"},
      {"generichide and script", {{}, "run();", true},
       R"({"hide_selectors":[],"injected_script":"run();","generichide":true})"},
      {"quote and backslash", {{R"([title="a\b"])"}, "", false},
       R"({"hide_selectors":["[title=\"a\\b\"]"],"injected_script":"","generichide":false})"},
      {"named control escapes", {{}, "\b\t\n\f\r", false},
       R"({"hide_selectors":[],"injected_script":"\b\t\n\f\r","generichide":false})"},
      {"other control characters as lower-case \\u00xx",
       {{}, std::string("\x01\x0b\x1f", 3), false},
       R"({"hide_selectors":[],"injected_script":"\u0001\u000b\u001f","generichide":false})"},
      {"slash, DEL and non-ASCII unescaped", {{"a/b"}, "\x7f\u00e9\u2028\U0001F600", false},
       "{\"hide_selectors\":[\"a/b\"],\"injected_script\":\"\x7f\u00e9\u2028\U0001F600\","
       "\"generichide\":false}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(write_cosmetic_json(c.result), c.json);
  }
}

TEST(CosmeticJson, TextThatIsNotUtf8CannotBeWritten) {
  EXPECT_EQ(write_cosmetic_json(CosmeticResult{{"\xff"}, "", false}), std::nullopt);
  EXPECT_EQ(write_cosmetic_json(CosmeticResult{{}, "\xc3", false}), std::nullopt);
}

}  // namespace
}  // namespace tirn
