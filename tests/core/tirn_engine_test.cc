// The facade: which host a host-name check looks up, the cosmetic JSON
// writer's exact text, and the answers of an engine built from the built-in
// list (plus a few extra rules) for requests, host names and pages.
#include "core/src/tirn_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/src/builtin_filter_list.h"
#include "engine/engine.h"
#include "engine/lists.h"

namespace tirn {
namespace {

// The page answer as a string (the text the C interface hands out).
std::optional<std::string> json_of(TirnEngine& engine, std::string_view url) {
  // A null text means that the answer could not be written. The characters are copied, because
  // `text` goes away when this function returns.
  const MallocText text = engine.cosmetic_resources_text(url);
  if (text == nullptr) return std::nullopt;
  return std::string(text.get());
}

// White space is trimmed first, then trailing dots are dropped, then an empty name or a single
// label is refused. " example.com. " trims to "example.com." and becomes "example.com". "example
// ." has no white space at its ends, so just the dot goes, and the "example " that is left is a
// single label.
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
  // The scheme takes 8 of the 19 characters and ".local/" takes 7, which leaves four for the name
  // between them.
  EXPECT_EQ(kDnsCheckSourceUrl.size(), 19u);
  EXPECT_TRUE(kDnsCheckSourceUrl.starts_with("https://"));
  EXPECT_TRUE(kDnsCheckSourceUrl.ends_with(".local/"));
}

TEST(CosmeticJson, EmptyAnswerIsTheFixedText) {
  EXPECT_EQ(kEmptyCosmeticJson.size(), 62u);
  // Ties the constant to the writer: a change of member order or spacing in one of them alone
  // fails here.
  EXPECT_EQ(write_cosmetic_json(CosmeticResult{}), std::string(kEmptyCosmeticJson));
}

// Compares whole texts instead of parsed JSON, so member order, spacing and the choice of escape
// count too.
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

// Texts copied as they stand and texts the library escapes, next to the
// library's own document writer: printable ASCII at both ends of its range,
// the bytes just outside it, quotes, backslashes and non-ASCII.
TEST(CosmeticJson, EveryTextAsTheLibraryWritesIt) {
  // Collects the printable ASCII characters that JSON leaves unescaped. Stopping before 0x7f keeps
  // `c` within the range of a signed char, where a limit past 127 would not be reached.
  std::string printable;
  for (char c = 0x20; c < 0x7f; ++c) {
    if (c != '"' && c != '\\') printable.push_back(c);
  }
  // "a\x7f" and "b" are separate literals because a hex escape takes in every hex digit that
  // follows: "\x7fb" would be a single escape.
  const std::string texts[] = {printable,  "",         " ",          "~",     std::string("\x1f", 1),
                               "a\x7f" "b", "a\"b",     "a\\b",       "\u00e9", "div[x=\"1\"] > a",
                               "\t",        "a/b</s>", "\U0001F600"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The arguments ask for compact output with non-ASCII text left as it is; strict makes the
    // library throw on malformed UTF-8, which none of these texts holds. The result includes the
    // surrounding quotes.
    const std::string written =
        nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    EXPECT_EQ(write_cosmetic_json(CosmeticResult{{text, text}, text, true}),
              "{\"hide_selectors\":[" + written + "," + written + "],\"injected_script\":" + written +
                  ",\"generichide\":true}");
  }
}

// 0xff occurs nowhere in UTF-8, and 0xc3 lacks its second byte. One sits in a selector and the
// other in the script, so both members have to be checked, and the result is no text rather than a
// repaired one.
TEST(CosmeticJson, TextThatIsNotUtf8CannotBeWritten) {
  EXPECT_EQ(write_cosmetic_json(CosmeticResult{{"\xff"}, "", false}), std::nullopt);
  EXPECT_EQ(write_cosmetic_json(CosmeticResult{{}, "\xc3", false}), std::nullopt);
}

// One engine for the tests below: the built-in list plus a few rules whose
// answers do not depend on the built-in ones.
TirnEngine& engine() {
  // Built at the first call and then shared by the tests that use it. The repeated .ad rule serves
  // the duplicate check, .Zebra shows upper case sorting before lower case, and the localhost rule
  // is there for a host check that passes it over.
  static TirnEngine built = TirnEngine::create(std::string_view(
      "||ads.example.com^\n"
      "||localhost^\n"
      "@@||pagead2.googlesyndication.com^\n"
      "||important.example.net^$important\n"
      "@@||important.example.net^\n"
      "shop.example.org##.ad\n"
      "shop.example.org###banner\n"
      "shop.example.org##.Zebra\n"
      "shop.example.org##.ad\n"));
  return built;
}

TEST(TirnEngineRequests, BlockedExceptedAndImportant) {
  struct Case {
    const char* label;
    const char* url;
    const char* source;
    const char* type;
    bool blocked, important, has_exception;
  };
  // An exception clears `blocked` but is still reported through has_exception. An address without
  // a host gives an all-false result, not an error.
  const Case cases[] = {
      {"built-in host rule", "https://doubleclick.net/x.js", "https://news.example/", "script",
       true, false, false},
      {"built-in path rule", "https://www.facebook.com/tr?id=1", "https://m.facebook.com/",
       "image", true, false, false},
      {"path rule leaves the rest of the host", "https://www.facebook.com/", "", "document",
       false, false, false},
      {"exception wins over a plain rule", "https://pagead2.googlesyndication.com/a.js",
       "https://news.example/", "script", false, false, true},
      // An important rule is final: exceptions are not even looked up.
      {"important wins over an exception", "https://important.example.net/a.js",
       "https://news.example/", "script", true, true, false},
      {"address without a host", "not an address", "", "script", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NetworkCheckResult result = engine().check_network_request(c.url, c.source, c.type);
    EXPECT_EQ(result.blocked, c.blocked);
    EXPECT_EQ(result.important, c.important);
    EXPECT_EQ(result.has_exception, c.has_exception);
  }
}

TEST(TirnEngineHosts, TrimmingDotsAndSingleLabels) {
  struct Case {
    const char* label;
    const char* host;
    bool blocked;
  };
  // These go through trimming and rule matching together. The localhost rows stay unblocked
  // although the engine has a rule for that name, and the pagead2 row shows that exceptions count
  // for host names too.
  const Case cases[] = {
      {"built-in host", "doubleclick.net", true},
      {"subdomain of a built-in host", "stats.g.doubleclick.net", true},
      {"extra host", "ads.example.com", true},
      {"trailing dot", "ads.example.com.", true},
      {"trailing dots", "ads.example.com...", true},
      {"white space around", " \t ads.example.com\n", true},
      {"white space inside is passed on", "ads .example.com", false},
      {"single label named by a rule", "localhost", false},
      {"single label with a dot after it", "localhost.", false},
      {"dots only", "...", false},
      {"white space only", " \n ", false},
      {"exception", "pagead2.googlesyndication.com", false},
      {"unlisted host", "www.example.org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(engine().should_block_dns_domain(c.host), c.blocked);
  }
}

TEST(TirnEngineHosts, BuiltInListLeavesThePlatformsLoading) {
  const char* hosts[] = {
      "m.youtube.com", "www.youtube.com", "music.youtube.com", "youtubei.googleapis.com",
      "rr3---sn-4g5e6nz7.googlevideo.com", "i.ytimg.com", "yt3.ggpht.com",
      "accounts.google.com", "www.instagram.com", "scontent-fra5-1.cdninstagram.com",
      "static.cdninstagram.com", "m.facebook.com", "static.xx.fbcdn.net", "web.telegram.org",
      "telegram.org", "x.com", "twitter.com", "api.x.com", "pbs.twimg.com", "video.twimg.com",
      "abs.twimg.com", "www.reddit.com", "i.redd.it", "v.redd.it", "preview.redd.it",
      "www.redditstatic.com", "styles.redditmedia.com", "www.mojeek.com",
      "mojeek.com"};
  // Built without extra rules, because the shared engine's own exceptions and host rules would mix
  // into the answers.
  TirnEngine plain = TirnEngine::create(std::nullopt);
  for (const char* host : hosts) {
    SCOPED_TRACE(host);
    EXPECT_FALSE(plain.should_block_dns_domain(host));
  }
}

TEST(TirnEngineCosmetics, SelectorsSortedByBytesWithoutDuplicates) {
  // In bytes, "#" is 0x23, "." is 0x2e, "Z" is 0x5a and "a" is 0x61, hence the order "#banner",
  // ".Zebra", ".ad".
  CosmeticResult result = engine().cosmetic_resources("https://shop.example.org/cart");
  // The page's own rules come first in byte order; any generic selectors of
  // the built-in list (all starting with "[" or later) follow them.
  ASSERT_GE(result.hide_selectors.size(), 4u);
  // The size assertion above keeps begin() + 3 in range.
  EXPECT_EQ(std::vector<std::string>(result.hide_selectors.begin(),
                                     result.hide_selectors.begin() + 3),
            (std::vector<std::string>{"#banner", ".Zebra", ".ad"}));
  EXPECT_TRUE(std::is_sorted(result.hide_selectors.begin(), result.hide_selectors.end()));
  // Relies on the order checked just before: in a sorted list equal selectors are neighbours, so
  // adjacent_find sees any duplicate.
  EXPECT_EQ(std::adjacent_find(result.hide_selectors.begin(), result.hide_selectors.end()),
            result.hide_selectors.end());
  EXPECT_EQ(result.injected_script, "");
  EXPECT_FALSE(result.generichide);
}

TEST(TirnEngineCosmetics, AddressesThatGiveNoRequestGetTheEmptyAnswer) {
  for (const char* url : {"", "not an address", "https://"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(write_cosmetic_json(engine().cosmetic_resources(url)),
              std::string(kEmptyCosmeticJson));
  }
}

// The written answer against the engine's own set answer, sorted and
// written on its own: exceptions of generic selectors, a page's own
// selector that is generic too, selectors before, between and after the
// generic ones, escapes and non-ASCII text, generichide.
TEST(TirnEngineCosmetics, WrittenAnswerIsTheEngineAnswerSorted) {
  // zz-only is listed twice for example.com and taken away again on sub.example.com. The a[title]
  // selector is both generic and example.com's own, so the two sources have to merge into one
  // entry. The div selector is generic but excepted on example.com, and its non-ASCII bytes test
  // the sorting and the writing.
  const std::string extra =
      "##a[title=\"x\\y\"]\n"
      "##div.\u00e9-\u00fcn\u00ef\n"
      "example.com##a[title=\"x\\y\"]\n"
      "example.com#@#div.\u00e9-\u00fcn\u00ef\n"
      "example.com##zz-only\n"
      "example.com##aaa-first\n"
      "example.com##zz-only\n"
      "sub.example.com#@#zz-only\n"
      "example.com##[id^=\"m\"]\n"
      "@@||nogeneric.example^$generichide\n"
      "nogeneric.example##.own\n"
      "~example.com##notonexample\n"
      "example.*##entity-rule\n";
  TirnEngine written = TirnEngine::create(extra);

  // The reference engine is loaded by hand with the built-in list and the extra rules, because the
  // answers of `written` draw on both.
  FilterSet set(/*debug_mode=*/false);
  set.add_filter_list(std::string(builtin_filter_list()), ParseOptions{});
  set.add_filter_list(extra, ParseOptions{});
  Expected<Engine, FlatBufferError> reference = Engine::new_with_filter_set(std::move(set));
  ASSERT_TRUE(reference.has_value());

  for (const char* url : {"https://example.com/", "https://sub.example.com/a?b", "https://example.co.uk/",
                          "https://nogeneric.example/", "https://www.youtube.com/watch?v=x",
                          "https://b\u00fccher.de/", "http://192.168.1.1:8080/", "https://unlisted.org/",
                          "", "not an address"}) {
    SCOPED_TRACE(url);
    const UrlSpecificResources page = reference->url_cosmetic_resources(url);
    CosmeticResult expected;
    expected.hide_selectors.assign(page.hide_selectors.begin(), page.hide_selectors.end());
    // std::string compares as unsigned bytes, so non-ASCII text sorts after ASCII, which is the
    // order the written answer has to follow.
    std::sort(expected.hide_selectors.begin(), expected.hide_selectors.end());
    expected.injected_script = page.injected_script;
    expected.generichide = page.generichide;
    const std::optional<std::string> json = write_cosmetic_json(expected);
    ASSERT_TRUE(json.has_value());

    const CosmeticResult result = written.cosmetic_resources(url);
    EXPECT_EQ(result.hide_selectors, expected.hide_selectors);
    EXPECT_EQ(result.generichide, expected.generichide);
    EXPECT_EQ(json_of(written, url), *json);
  }
  // Spelled out in full, so an error shared by both engines cannot hide. generichide drops the
  // generic selectors, such as the a[title] one, while the site's own rule and the example.* rule
  // remain.
  const std::optional<std::string> own = json_of(written, "https://nogeneric.example/");
  EXPECT_EQ(own, R"({"hide_selectors":[".own","entity-rule"],"injected_script":"","generichide":true})");
}

TEST(TirnEngineCosmetics, GenericSelectorThatIsNotUtf8RefusesEveryAnswerHoldingIt) {
  // This local engine hides the shared function of the same name. Creation accepts the malformed
  // selector; the refusal comes when an answer would hold it.
  TirnEngine engine = TirnEngine::create(std::string_view(
      "##a[title=\"\xff\"]\n"
      "@@||quiet.example^$generichide\n"
      "quiet.example##.own\n"));
  // a.example gets the generic selector, so no text can be written. On quiet.example the
  // generichide exception leaves that selector out, and the answer is written as usual.
  EXPECT_EQ(json_of(engine, "https://a.example/"), std::nullopt);
  EXPECT_EQ(json_of(engine, "https://quiet.example/"),
            R"({"hide_selectors":[".own"],"injected_script":"","generichide":true})");
}

TEST(TirnEngineConversion, GivenListReplacesTheBuiltInOne) {
  Expected<std::string, ConversionError> own =
      TirnEngine::to_ios_content_blocking_json(std::string_view("||ads.example.com^\n"));
  ASSERT_TRUE(own.has_value());
  // Three layers of escaping: the C++ literal stands for ads\\.example\\.com, which is JSON for
  // the regular expression ads\.example\.com.
  EXPECT_NE(own->find("ads\\\\.example\\\\.com"), std::string::npos) << *own;
  EXPECT_EQ(own->find("doubleclick"), std::string::npos);
  // The empty text counts as a list without rules; std::nullopt is what selects the built-in list.
  Expected<std::string, ConversionError> empty =
      TirnEngine::to_ios_content_blocking_json(std::string_view(""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "[]");
  Expected<std::string, ConversionError> builtin =
      TirnEngine::to_ios_content_blocking_json(std::nullopt);
  ASSERT_TRUE(builtin.has_value());
  EXPECT_NE(builtin->find("doubleclick"), std::string::npos);
}

}  // namespace
}  // namespace tirn
