/*
 * Checks the plain functions behind the home catalog: merging the stored entries with the server's
 * configuration, filtering the result by category and text, and deciding whether the bell shows a
 * dot. The helpers build a stored catalog and server shortcuts, and most merge and filter results
 * are reduced to their ids, so that one comparison covers both membership and order. Fields other
 * than the id are checked separately on single entries.
 */
#include "app/home/home_catalog.h"

#include <gtest/gtest.h>

namespace tirn::home {
namespace {

std::vector<std::string> ids(const std::vector<TirnPlatform>& platforms) {
  std::vector<std::string> out;
  for (const auto& platform : platforms) out.push_back(platform.id);
  return out;
}

services::AdminShortcutPayload shortcut(std::string id, std::string name = "Server entry") {
  return services::AdminShortcutPayload{.id = std::move(id), .name = std::move(name), .subtitle = "from the server",
                      .url = "https://server.example/app", .iconUrl = "", .category = "Tools",
                      .accentHex = "green", .sortOrder = 0};
}

// The user site goes in last, behind the built-ins, and the tests count on that place when they
// look at the end of the merged list.
std::vector<TirnPlatform> storedWithUserSite(const std::string& userId) {
  std::vector<TirnPlatform> stored = TirnPlatform::builtIns();
  TirnPlatform user;
  user.id = userId;
  user.name = "My Site";
  user.urlString = "https://mine.example/";
  stored.push_back(user);
  return stored;
}

TEST(HomeCatalogTest, MergeDropsReplacesAndAppends) {
  const std::vector<std::string> builtInIds = ids(TirnPlatform::builtIns());
  struct Case {
    const char* name;
    services::SignedConfigData config;
    std::vector<std::string> expected;
  };
  // Both helpers take the list by value, so storedIds stays intact while the cases derive their
  // expectations from it.
  auto without = [&](std::vector<std::string> list, const std::string& id) {
    std::erase(list, id);
    return list;
  };
  auto plus = [](std::vector<std::string> list, std::vector<std::string> more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
  };
  std::vector<std::string> storedIds = plus(builtInIds, {"youtube_user"});
  const std::vector<Case> cases = {
      {"empty configuration", {}, storedIds},
      {"deleted built-in", {.deletedBuiltins = {"youtube"}}, without(storedIds, "youtube")},
      {"deletion compares case", {.deletedBuiltins = {"YouTube"}}, storedIds},
      {"replaced in place", {.adminShortcuts = {shortcut("reddit")}}, storedIds},
      {"replaced but deleted goes last",
       {.adminShortcuts = {shortcut("reddit")}, .deletedBuiltins = {"reddit"}},
       plus(without(storedIds, "reddit"), {"reddit"})},
      {"new ones appended in order", {.adminShortcuts = {shortcut("a"), shortcut("b")}}, plus(storedIds, {"a", "b"})},
      {"duplicate ids: first wins", {.adminShortcuts = {shortcut("a", "First"), shortcut("b"), shortcut("a", "Second")}},
       plus(storedIds, {"a", "b"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user site is called "youtube_user" so that deleting "youtube" also shows that ids are
    // compared whole, not by prefix.
    EXPECT_EQ(ids(mergePlatforms(storedWithUserSite("youtube_user"), c.config)), c.expected);
  }
}

TEST(HomeCatalogTest, AUserSiteIsNeverDeletedAndAShortcutReplacesTheWholeEntry) {
  std::vector<TirnPlatform> stored = storedWithUserSite("youtube");  // a user site that took a built-in's id
  auto merged = mergePlatforms(stored, {.deletedBuiltins = {"youtube"}});
  // Two entries share the id "youtube", and just the built-in one may go: with eight built-ins,
  // nine stored entries become eight and the user site stays last.
  ASSERT_EQ(merged.size(), stored.size() - 1);
  EXPECT_EQ(merged.back().name, "My Site");

  auto replaced = mergePlatforms(TirnPlatform::builtIns(), {.adminShortcuts = {shortcut("reddit")}});
  // A replacement keeps the slot of the entry it replaces, so this index is reddit's place among
  // the built-ins and has to change if their order does.
  const TirnPlatform& reddit = replaced[6];
  EXPECT_EQ(reddit.id, "reddit");
  EXPECT_EQ(reddit.name, "Server entry");
  EXPECT_EQ(reddit.urlString, "https://server.example/app");
  EXPECT_EQ(reddit.systemIcon, "app.fill");
  // The shortcut says "green", yet the entry is expected to hold "purple": the payload's accent is
  // not copied through.
  EXPECT_EQ(reddit.accentHex, "purple");
  EXPECT_TRUE(reddit.isBuiltIn);
  // An empty icon address arrives as a present but empty string, which differs from nullopt.
  EXPECT_EQ(reddit.iconUrl, std::optional<std::string>(""));
  EXPECT_EQ(reddit.categoryOverride, std::optional<std::string>("Tools"));
  EXPECT_EQ(reddit.isAdminDynamic, std::optional<bool>(true));

  auto duplicates = mergePlatforms({}, {.adminShortcuts = {shortcut("a", "First"), shortcut("a", "Second")}});
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0].name, "First");
}

TEST(HomeCatalogTest, FilterByCategoryAndText) {
  std::vector<TirnPlatform> catalog = TirnPlatform::builtIns();
  services::AdminShortcutPayload blank = shortcut("news", "Daily News");
  blank.category = "";  // falls back to the id and name rules: "Tools"
  catalog.push_back(shortcutEntry(blank));
  struct Case {
    const char* category;
    const char* query;
    std::vector<std::string> expected;
  };
  // Category and text must both match, so "Tools" with "  TUBE  " finds nothing. The text is
  // trimmed and compared without regard to case, but the category is compared exactly: "Social"
  // finds five entries and "social" none.
  const std::vector<Case> cases = {
      {"All", "", ids(catalog)},
      {"All", "   ", ids(catalog)},
      {"All", "  TUBE  ", {"youtube"}},
      {"All", "ad-free", {"youtube", "instagram", "facebook", "twitter", "browser"}},
      {"Tools", "  TUBE  ", {}},
      {"Tools", "", {"browser", "news"}},
      {"Entertainment", "", {"youtube", "ytmusic"}},
      {"Social", "", {"instagram", "facebook", "telegram", "twitter", "reddit"}},
      {"social", "", {}},
      {"All", "zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " / '" + c.query + "'");
    EXPECT_EQ(ids(filterPlatforms(catalog, c.category, c.query)), c.expected);
  }
}

TEST(HomeCatalogTest, LatestNoticeAndTheBellsDot) {
  EXPECT_EQ(latestNoticeAt({}), 0);
  EXPECT_EQ(latestNoticeAt({{.createdAt = 100}, {.createdAt = 150}, {.createdAt = 120}}), 150);
  // With negative times the newest is still the largest, -3. A search that started its maximum at
  // 0 would return 0 here.
  EXPECT_EQ(latestNoticeAt({{.createdAt = -5}, {.createdAt = -3}}), -3);

  struct Case {
    bool seen;
    std::int64_t lastSeen, latest;
    bool unread;
  };
  // Unread means not yet seen, or a latest time strictly above lastSeen. 150 against 150 is
  // therefore read, while the unseen row stays unread even though its 150 is below 200.
  for (const Case& c : std::vector<Case>{{false, 0, 0, true},
                                         {true, 100, 150, true},
                                         {true, 150, 150, false},
                                         {true, 200, 150, false},
                                         {false, 200, 150, true}}) {
    SCOPED_TRACE(::testing::Message() << c.seen << " " << c.lastSeen << " " << c.latest);
    EXPECT_EQ(hasUnreadNotices(c.seen, c.lastSeen, c.latest), c.unread);
  }
}

}  // namespace
}  // namespace tirn::home
