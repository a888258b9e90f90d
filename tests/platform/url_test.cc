/*
 * Pins the text rules of the URL and string helpers with fixed inputs: what strict parsing
 * refuses, how components are decoded, which characters a query keeps, and how trimming and case
 * folding treat Unicode. Several inputs hold bytes that are not UTF-8, because the helpers differ
 * there: URL components and query encoding give no value, while trimming and lowercasing keep the
 * bytes.
 */
#include "platform/url.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tirn::platform {
namespace {

TEST(UrlTest, StrictParseRefusesWhatAUserTypedUrlMayNotHold) {
  struct Case {
    const char* text;
    bool parses;
  } cases[] = {
      {"https://example.com/a?b=c#d", true},
      {"https://HTTPS://example.com", true},  // host "HTTPS", empty port
      {"http://", true},
      {"https://exa mple.com", false},
      {"https://example.com/\xc3\xa9", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%4", false},
      {"https://example.com/%41", true},
      {"example.com", false},  // not absolute
      {"", false},
      {"https://ex<ample.com/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Url::parse(c.text).has_value(), c.parses);
  }
}

TEST(UrlTest, ComponentsAreDecodedAndTheTextKept) {
  // The scheme comes back in lower case, while the host keeps its case and the path its doubled
  // slashes; %20 is decoded in the path only, not in the kept text.
  std::optional<Url> url = Url::parseLenient("TIRN://Open//You%20Tube//");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->absoluteString(), "TIRN://Open//You%20Tube//");
  EXPECT_EQ(url->scheme(), "tirn");
  EXPECT_EQ(url->host(), "Open");
  EXPECT_EQ(url->path(), "//You Tube//");

  std::optional<Url> noAuthority = Url::parseLenient("tirn:youtube");
  ASSERT_TRUE(noAuthority);
  EXPECT_FALSE(noAuthority->host());

  // Bytes that do not decode to UTF-8, and NUL, give no component.
  EXPECT_FALSE(Url::parseLenient("tirn://open/%FF")->path());
  EXPECT_FALSE(Url::parseLenient("tirn://open/a%00b")->path());
  EXPECT_FALSE(Url::parseLenient(std::string("tirn://a\0b", 10)));
}

TEST(UrlTest, QueryEncodingKeepsQueryCharacters) {
  EXPECT_EQ(percentEncodeForQuery("a b&c=d+e/f?g"), "a%20b&c=d+e/f?g");
  // A bare # would start the fragment and a bare % an escape, so both are encoded, unlike & and =
  // above.
  EXPECT_EQ(percentEncodeForQuery("\xc3\xa9#%"), "%C3%A9%23%25");
  EXPECT_FALSE(percentEncodeForQuery("\xff"));
}

TEST(TextTest, TrimsUnicodeSpaceAndComparesWithoutCase) {
  // The bytes E2 80 A8 are U+2028, the line separator, and C2 85 is U+0085, next line.
  EXPECT_EQ(trimWhitespaceAndNewlines(" \t\n\xE2\x80\xA8 name \xC2\x85\r\n"), "name");
  EXPECT_EQ(trimWhitespaceAndNewlines("   "), "");
  EXPECT_EQ(trimWhitespaceAndNewlines(" a\xff "), "a\xff");
  EXPECT_EQ(trimWhitespaceAndNewlines(" \xff "), "\xff");
  EXPECT_EQ(lowercased("YouTube \xC3\x89"), "youtube \xC3\xA9");
  EXPECT_EQ(lowercased("A\xff"), "a\xff");
  EXPECT_TRUE(equalsIgnoringCase("YouTube", "youtube"));
  // Case folding turns ß into "ss", so the lengths differ. The literal is split because "\x9Fe"
  // would be read as one hex escape.
  EXPECT_TRUE(equalsIgnoringCase("Stra\xC3\x9F" "e", "STRASSE"));
  EXPECT_FALSE(equalsIgnoringCase("youtube", "ytmusic"));
}

}  // namespace
}  // namespace tirn::platform
