/*
 * Checks the generated web clip profile, an Apple property list, along with its file name and the
 * UUIDs inside it. Layout is compared as raw text, while meaning is checked by writing the XML
 * through a real parser and comparing the printed values. Since each build makes fresh UUIDs, the
 * tests either mask them, compare them with each other inside the parsed document, or pass in a
 * generator with fixed answers. The helpers at the top supply the input platforms and the UUID
 * matching.
 */
#include "app/services/web_clip_profile.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <set>

#include "tests/app/services/services_test_support.h"

namespace tirn::services {
namespace {

runtime::TirnPlatform platformNamed(const std::string& id, const std::string& name, const std::string& url) {
  runtime::TirnPlatform p;
  p.id = id;
  p.name = name;
  p.urlString = url;
  return p;
}

// Walks the five hyphen-separated groups, 32 digits and 4 hyphens in all, and fails if the text
// ends early. Lower-case hex is refused. Whatever follows the last group is not looked at, so a
// caller that needs an exact match must check the length too.
bool isUuidAt(const std::string& text, std::size_t at) {
  static const int kGroups[] = {8, 4, 4, 4, 12};
  std::size_t i = at;
  for (int g = 0; g < 5; ++g) {
    for (int k = 0; k < kGroups[g]; ++k, ++i)
      if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'A' && text[i] <= 'F')))
        return false;
    // The increment steps over the hyphen as it is tested; the fifth group has none after it.
    if (g < 4 && (i >= text.size() || text[i++] != '-')) return false;
  }
  return true;
}

// Every upper-case UUID in `text` replaced by "<UUID>"; the UUIDs found, in order.
std::string withoutUuids(const std::string& text, std::vector<std::string>* found) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (isUuidAt(text, i)) {
      if (found) found->push_back(text.substr(i, 36));
      out += "<UUID>";
      // Skipping the whole match keeps the scan from starting again inside a UUID already
      // replaced.
      i += 36;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" occurs twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(WebClipProfileTest, TheFileNameKeepsOnlyTheSafeIdsCharacters) {
  // Unsafe characters are dropped, not replaced. An id made only of them leaves the bare "tirn-"
  // stem, and the two UTF-8 bytes of the accented letter both go.
  const std::pair<std::string, std::string> cases[] = {
      {"youtube", "tirn-youtube.mobileconfig"},
      {"custom_1a2B-3c", "tirn-custom_1a2B-3c.mobileconfig"},
      {"a.b c/d\\e\"f<g>&h", "tirn-abcdefgh.mobileconfig"},
      {"..//  \"'", "tirn-.mobileconfig"},
      {"caf\xc3\xa9", "tirn-caf.mobileconfig"},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id);
    EXPECT_EQ(webClipFileName(id), expected);
  }
}

TEST(WebClipProfileTest, ParsesAndKeepsItsKeyOrder) {
  std::string xml = buildWebClipMobileConfig(platformNamed("youtube", "YouTube", "https://m.youtube.com/"), "iVBORw0=");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC", 0), 0u);
  EXPECT_EQ(xml.substr(xml.size() - 8), "</plist>") << "no line end after the closing tag";
  EXPECT_EQ(xml.find('\r'), std::string::npos);
  // Sixteen spaces are four levels, the depth of a key inside the payload's own dictionary.
  EXPECT_NE(xml.find("\n                <key>FullScreen</key>\n                <true/>\n"), std::string::npos)
      << "four spaces per level";
  EXPECT_TRUE(testing::xmllintAccepts(xml));
  auto keys = testing::plistKeys(xml);
  ASSERT_TRUE(keys);
  // Each line gives the path of the enclosing container, then the key, in document order; that is
  // why the payload's keys come directly after PayloadContent.
  EXPECT_EQ(*keys,
            ": PayloadContent\n"
            "/PayloadContent[0]: FullScreen\n"
            "/PayloadContent[0]: Icon\n"
            "/PayloadContent[0]: IsRemovable\n"
            "/PayloadContent[0]: Label\n"
            "/PayloadContent[0]: PayloadDescription\n"
            "/PayloadContent[0]: PayloadDisplayName\n"
            "/PayloadContent[0]: PayloadIdentifier\n"
            "/PayloadContent[0]: PayloadType\n"
            "/PayloadContent[0]: PayloadUUID\n"
            "/PayloadContent[0]: PayloadVersion\n"
            "/PayloadContent[0]: Precomposed\n"
            "/PayloadContent[0]: URL\n"
            ": PayloadDescription\n"
            ": PayloadDisplayName\n"
            ": PayloadIdentifier\n"
            ": PayloadOrganization\n"
            ": PayloadRemovalDisallowed\n"
            ": PayloadType\n"
            ": PayloadUUID\n"
            ": PayloadVersion\n");
  // Parsing shows the value types as well: True is a boolean and 1 an integer, and the icon's
  // base64 text comes back as five raw bytes. Identifiers hold random UUIDs, so the script
  // compares them itself and prints only the result.
  auto values = testing::runPython(R"(
import plistlib, sys
p = plistlib.load(open(sys.argv[1], "rb"))
c = p["PayloadContent"][0]
print(c["FullScreen"], c["Icon"], c["IsRemovable"], c["Precomposed"], c["PayloadVersion"], c["PayloadType"])
print(p["PayloadOrganization"], p["PayloadRemovalDisallowed"], p["PayloadType"], p["PayloadVersion"])
print(c["PayloadIdentifier"] == "com.vandregosta.tirnapp.webclip." + c["PayloadUUID"])
print(p["PayloadIdentifier"] == "com.vandregosta.tirnapp.webclip.profile." + p["PayloadUUID"])
)",
                                   xml);
  ASSERT_TRUE(values);
  EXPECT_EQ(*values,
            "True b'\\x89PNG\\r' True True 1 com.apple.webClip.managed\n"
            "TAVIX False Configuration 1\nTrue\nTrue\n");
}

TEST(WebClipProfileTest, EveryPlaceThatCarriesTheNameOrAddressIsEscaped) {
  // The address already contains an entity, to show that escaping is applied blindly: its "&amp;"
  // becomes "&amp;amp;".
  auto p = platformNamed("custom_x", "A&B<C>", "https://example.test/?a=1&b=<2>&amp;");
  std::string xml = buildWebClipMobileConfig(p, "");
  EXPECT_EQ(xml.find("A&B"), std::string::npos);
  EXPECT_EQ(count(xml, "A&amp;B&lt;C&gt;"), 5u);  // label, two descriptions, two display names
  EXPECT_NE(xml.find("<string>https://example.test/?a=1&amp;b=&lt;2&gt;&amp;amp;</string>"), std::string::npos)
      << "an entity already in the text is escaped again";
  EXPECT_TRUE(testing::xmllintAccepts(xml));
  // The parser undoes exactly one level of escaping, so each value must come back as it was given,
  // with the address still ending in "&amp;".
  auto values = testing::runPython(R"(
import plistlib, sys
p = plistlib.load(open(sys.argv[1], "rb"))
c = p["PayloadContent"][0]
for v in (c["Label"], c["PayloadDescription"], c["PayloadDisplayName"], c["URL"], p["PayloadDescription"], p["PayloadDisplayName"]):
    print(v)
)",
                                   xml);
  ASSERT_TRUE(values);
  EXPECT_EQ(*values,
            "A&B<C>\nStandalone fullscreen app shortcut for A&B<C>\nA&B<C>\nhttps://example.test/?a=1&b=<2>&amp;\n"
            "Adds A&B<C> as a standalone fullscreen app icon on your Home Screen.\nA&B<C> Logo Profile (TAVIX)\n");
}

TEST(WebClipProfileTest, QuotesStandUnchangedAndControlCharactersAreLeftOut) {
  // XML 1.0 forbids the characters 0x01 and 0x1f even in escaped form, but allows the tab, which
  // therefore stays.
  auto p = platformNamed("q", "Bob's \"Site\"\x01\x1f\tend", "https://q.test/?x='1'");
  std::string xml = buildWebClipMobileConfig(p, "");
  EXPECT_NE(xml.find("<string>Bob's \"Site\"\tend</string>"), std::string::npos);
  EXPECT_NE(xml.find("<string>https://q.test/?x='1'</string>"), std::string::npos);
  EXPECT_TRUE(testing::xmllintAccepts(xml));
}

TEST(WebClipProfileTest, TwoBuildsDifferOnlyInTheirFreshUuids) {
  auto p = platformNamed("reddit", "Reddit", "https://www.reddit.com/");
  std::vector<std::string> first, second;
  std::string a = withoutUuids(buildWebClipMobileConfig(p, "QUJD"), &first);
  std::string b = withoutUuids(buildWebClipMobileConfig(p, "QUJD"), &second);
  EXPECT_EQ(a, b);
  // Profile identifier and UUID, payload identifier and UUID.
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 4u);
  // Each build repeats its two UUIDs, so its four finds shrink to two in the set. Two builds reach
  // four only if they share none.
  std::set<std::string> all(first.begin(), first.end());
  all.insert(second.begin(), second.end());
  EXPECT_EQ(all.size(), 4u) << "two UUIDs per build, fresh each time";
}

TEST(WebClipProfileTest, TheProfileUuidIsMadeFirst) {
  int made = 0;
  // The first call answers PROFILE and later ones PAYLOAD, so swapping the order of generation
  // would put the wrong word in both identifiers.
  std::string xml = buildWebClipMobileConfig(platformNamed("a", "A", "https://a.test/"), "",
                                             [&] { return ++made == 1 ? std::string("PROFILE") : std::string("PAYLOAD"); });
  EXPECT_NE(xml.find("<string>com.vandregosta.tirnapp.webclip.profile.PROFILE</string>"), std::string::npos);
  EXPECT_NE(xml.find("<string>com.vandregosta.tirnapp.webclip.PAYLOAD</string>"), std::string::npos);
}

TEST(WebClipProfileTest, FreshUuidsAreUpperCaseHyphenatedText) {
  std::string uuid = newUuidText();
  EXPECT_TRUE(isUuidAt(uuid, 0)) << uuid;
  // Rules out trailing text, which the match above would let through.
  EXPECT_EQ(uuid.size(), 36u);
}

}  // namespace
}  // namespace tirn::services
