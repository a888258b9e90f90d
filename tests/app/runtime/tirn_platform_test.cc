/*
 * Checks the platform value through what it derives (category, accent colour, address), its fixed
 * built-in list, its JSON form and its equality. Outside the built-in test, the tests start from
 * one plain user-made value and vary one thing at a time, so a failure points at a single rule.
 * Tables of cases carry a label that SCOPED_TRACE adds to a failure message.
 */
#include "app/runtime/tirn_platform.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tirn::runtime {
namespace {

// The values go in by position: the seven members that are always written, in the same order as
// the JSON form, then the three optionals, all absent. Tests set an optional afterwards when they
// need one.
TirnPlatform userSite(std::string id, std::string name) {
  return TirnPlatform{std::move(id), std::move(name), "", "https://example.com/", "globe", "green", false,
                      std::nullopt,  std::nullopt,    std::nullopt};
}

// The order of the rules shows where two could match. "BoX tube" holds both an x and "tube" and
// yields Social, so the social name check comes before the entertainment one. The id "YouTube"
// differs from "youtube" in case, and the name "Video" matches nothing, so that row ends at Tools.
TEST(TirnPlatformTest, CategoryTakesTheFirstRuleThatApplies) {
  struct Case {
    const char* label;
    std::string id, name;
    std::optional<std::string> override;
    const char* category;
  } cases[] = {
      {"override wins", "youtube", "YouTube", "Tools", "Tools"},
      {"empty override is ignored", "youtube", "YouTube", "", "Entertainment"},
      {"social id", "reddit", "Anything", std::nullopt, "Social"},
      {"entertainment id", "twitch", "Anything", std::nullopt, "Entertainment"},
      {"tools id", "wikipedia", "Anything", std::nullopt, "Tools"},
      {"tube in name", "custom_1", "My Tube", std::nullopt, "Entertainment"},
      {"an x anywhere is social", "custom_2", "Xylophone Music", std::nullopt, "Social"},
      {"capital X too", "custom_3", "BoX tube", std::nullopt, "Social"},
      {"gram", "custom_4", "Telegrammar", std::nullopt, "Social"},
      {"ids compare exactly", "YouTube", "Video", std::nullopt, "Tools"},
      {"nothing matches", "custom_5", "Weather", std::nullopt, "Tools"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TirnPlatform platform = userSite(c.id, c.name);
    platform.categoryOverride = c.override;
    EXPECT_EQ(platform.category(), c.category);
  }
}

// accentHex takes colour names, not hex values: "#ff0000" gives mint, just as an empty string or a
// capitalised "Red" does.
TEST(TirnPlatformTest, AccentNamesAreCaseSensitiveAndFallBackToMint) {
  TirnPlatform platform = userSite("a", "A");
  const std::pair<const char*, AccentColor> cases[] = {
      {"red", AccentColor::kRed},       {"blue", AccentColor::kBlue},     {"cyan", AccentColor::kCyan},
      {"orange", AccentColor::kOrange}, {"purple", AccentColor::kPurple}, {"green", AccentColor::kGreen},
      {"Red", AccentColor::kMint},      {"#ff0000", AccentColor::kMint},  {"", AccentColor::kMint}};
  for (const auto& [name, color] : cases) {
    SCOPED_TRACE(name);
    platform.accentHex = name;
    EXPECT_EQ(platform.accentColor(), color);
  }
}

// Text that does not parse, the empty string included, gives the search home page, so callers get
// an address without handling an error.
TEST(TirnPlatformTest, UrlFallsBackToTheSearchHomePage) {
  TirnPlatform platform = userSite("a", "A");
  EXPECT_EQ(platform.url().absoluteString(), "https://example.com/");
  platform.urlString = "not a url";
  EXPECT_EQ(platform.url().absoluteString(), kSearchHomeURL);
  platform.urlString = "";
  EXPECT_EQ(platform.url().absoluteString(), kSearchHomeURL);
}

TEST(TirnPlatformTest, BuiltInsAreTheEightFixedEntries) {
  const std::vector<TirnPlatform>& builtIns = TirnPlatform::builtIns();
  std::vector<std::string> ids;
  for (const TirnPlatform& platform : builtIns) {
    ids.push_back(platform.id);
    EXPECT_TRUE(platform.isBuiltIn);
    // This tests presence, not value: an optional holding false or an empty string would fail here
    // too.
    EXPECT_FALSE(platform.iconUrl || platform.categoryOverride || platform.isAdminDynamic);
    EXPECT_TRUE(platform.urlString.starts_with("https://")) << platform.urlString;
    // Because url() replaces an address that does not parse, equality shows that the entry's own
    // one came through, written exactly as absoluteString() returns it.
    EXPECT_EQ(platform.url().absoluteString(), platform.urlString) << "every built-in address parses";
  }
  // The order counts as well: the checks below rely on index 4 being "telegram" and index 7 being
  // "browser".
  EXPECT_EQ(ids, (std::vector<std::string>{"youtube", "ytmusic", "instagram", "facebook", "telegram", "twitter",
                                           "reddit", "browser"}));
  EXPECT_EQ(builtIns[4].subtitle, "App Mode \u2022 Media, videos & fast chats");
  EXPECT_TRUE(builtIns[4].urlString.ends_with("/k/"));
  EXPECT_EQ(builtIns[7].name, "TAVIX Browser");
  // The nested address is percent-encoded ("%3A%2F%2F" is "://"), which keeps it a single query
  // value.
  EXPECT_NE(TirnPlatform::googleSignUpURL().absoluteString().find("/SignUp?continue=https%3A%2F%2F"),
            std::string::npos);
}

TEST(TirnPlatformTest, JsonKeepsFieldOrderAndLeavesOutAbsentOptionals) {
  TirnPlatform platform = userSite("custom_ABCD1234", "Site");
  EXPECT_EQ(platform.toJson().dump(),
            R"({"id":"custom_ABCD1234","name":"Site","subtitle":"","urlString":"https://example.com/",)"
            R"("systemIcon":"globe","accentHex":"green","isBuiltIn":false})");
  platform.iconUrl = "https://example.com/i.png";
  platform.isAdminDynamic = true;
  // Converting to plain nlohmann::json sorts the keys by name, so this also shows that decoding
  // does not depend on member order. categoryOverride stays absent, which covers both kinds of
  // optional.
  EXPECT_EQ(TirnPlatform::fromJson(nlohmann::json(platform.toJson())), platform);
}

TEST(TirnPlatformTest, DecodingNeedsTheSevenRequiredMembers) {
  const nlohmann::json good = nlohmann::json(userSite("a", "A").toJson());
  struct Case {
    const char* label;
    std::function<void(nlohmann::json&)> change;
    bool decodes;
  } cases[] = {
      {"as written", [](nlohmann::json&) {}, true},
      {"unknown member ignored", [](nlohmann::json& j) { j["extra"] = 1; }, true},
      {"null optional is absent", [](nlohmann::json& j) { j["iconUrl"] = nullptr; }, true},
      {"missing isBuiltIn", [](nlohmann::json& j) { j.erase("isBuiltIn"); }, false},
      {"missing name", [](nlohmann::json& j) { j.erase("name"); }, false},
      {"isBuiltIn as number", [](nlohmann::json& j) { j["isBuiltIn"] = 0; }, false},
      {"id as number", [](nlohmann::json& j) { j["id"] = 7; }, false},
      {"null required member", [](nlohmann::json& j) { j["subtitle"] = nullptr; }, false},
      {"optional of the wrong type", [](nlohmann::json& j) { j["isAdminDynamic"] = "yes"; }, false},
      {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case edits its own copy, so changes do not add up from row to row.
    nlohmann::json json = good;
    c.change(json);
    EXPECT_EQ(TirnPlatform::fromJson(json).has_value(), c.decodes);
  }
}

TEST(TirnPlatformTest, EqualityAndHashCoverOptionalPresence) {
  TirnPlatform plain = userSite("a", "A");
  TirnPlatform withEmptyOverride = plain;
  withEmptyOverride.categoryOverride = "";
  // An empty override and an absent one give the same category but are different values.
  EXPECT_NE(plain, withEmptyOverride);
  // The third element repeats the first; it is dropped only if equal values also hash alike, which
  // leaves two.
  std::unordered_set<TirnPlatform> set{plain, withEmptyOverride, plain};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace tirn::runtime
