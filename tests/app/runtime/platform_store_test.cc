/*
 * Checks how the store turns typed text into addresses, and how it adds, removes and saves the
 * user's platforms next to the built-in ones. Persistence is tested by opening a second
 * UserDefaults on the same profile path, which stands for the next launch. The last test seeds
 * damaged data and follows it through load, save and reload, where unreadable elements must
 * survive unchanged.
 */
#include "app/runtime/platform_store.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/platform/profile_support.h"

namespace tirn::runtime {
namespace {

using testing::TemporaryProfile;

// Copies the entries out, so the result stays valid after the store changes or is destroyed. The
// filter relies on isBuiltIn, not on the form of the id.
std::vector<TirnPlatform> userEntries(const PlatformStore& store) {
  std::vector<TirnPlatform> entries;
  for (const TirnPlatform& platform : store.platforms.get()) {
    if (!platform.isBuiltIn) entries.push_back(platform);
  }
  return entries;
}

// How many stored elements `store` keeps unread: what its save writes to
// `defaults` beyond its own entries.
std::size_t unreadableCount(PlatformStore& store, platform::UserDefaults& defaults) {
  // Saving first makes the stored value an array that holds the user entries plus whatever was
  // kept unread. With three elements saved and two user entries, the result is 1.
  store.saveCustom();
  return defaults.value(kCustomPlatformsKey)->size() - userEntries(store).size();
}

TEST(PlatformStoreTest, NormalizeURLReadsTypedText) {
  // A dotted name without blanks gets https in front, and an address with a lower-case http or
  // https prefix is kept. Text with an inner blank becomes a search, even behind a valid prefix.
  // In the query, & = + / ? stay as typed, a blank becomes %20, and é becomes its two UTF-8 bytes,
  // %C3%A9.
  const std::pair<const char*, const char*> cases[] = {
      {"example.com", "https://example.com"},
      {"  https://example.com/a?b=1  \n", "https://example.com/a?b=1"},
      {"http://example.com", "http://example.com"},
      {"cat videos", "https://www.mojeek.com/search?q=cat%20videos"},
      {"example.com and more", "https://www.mojeek.com/search?q=example.com%20and%20more"},
      {"HTTPS://example.com", "https://HTTPS://example.com"},
      {"a&b=c+d/e?f", "https://www.mojeek.com/search?q=a&b=c+d/e?f"},
      {"caf\xC3\xA9", "https://www.mojeek.com/search?q=caf%C3%A9"},
      {"", "https://www.mojeek.com/search?q="},
      {"\xff\xfe", "https://www.mojeek.com/search?q="},
      {"https://exa mple.com", "https://www.mojeek.com/search?q=https://exa%20mple.com"},
  };
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(PlatformStore::normalizeURL(typed).absoluteString(), expected);
  }
}

TEST(PlatformStoreTest, AddsTrimmedUserSitesAndKeepsThemAcrossLaunches) {
  TemporaryProfile profile;
  platform::UserDefaults defaults(profile.defaultsPath());
  PlatformStore store(defaults);
  EXPECT_EQ(store.platforms.get(), TirnPlatform::builtIns());

  int publications = 0;
  // The count starts at the first change, because observing does not report the current list. The
  // subscription must stay in scope for the counting to go on.
  platform::Subscription counting = store.platforms.observe([&](const auto&) { ++publications; });
  store.addCustomPlatform("  My Tube \n", "example.com", " sub ", "play", "Red");
  store.addCustomPlatform("My Tube", "example.org", "", "", "");
  store.addCustomPlatform(" \t\n", "example.net", "", "", "");  // blank: nothing
  // Three calls give two publications: the blank name is refused before anything is published.
  EXPECT_EQ(publications, 2);

  std::vector<TirnPlatform> added = userEntries(store);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].name, "My Tube");
  EXPECT_EQ(added[0].subtitle, " sub ");
  EXPECT_EQ(added[0].accentHex, "Red");
  EXPECT_EQ(added[0].urlString, "https://example.com");
  // The category is derived rather than passed in: no argument of addCustomPlatform names it.
  EXPECT_EQ(added[0].category(), "Entertainment");
  EXPECT_NE(added[0].id, added[1].id) << "same name, different ids";
  for (const TirnPlatform& entry : added) {
    // The seven characters of "custom_" plus eight hex digits make 15.
    ASSERT_EQ(entry.id.size(), 15u);
    EXPECT_TRUE(entry.id.starts_with("custom_"));
    // The search starts at index 7, just behind the prefix, so npos means that the rest is
    // upper-case hex digits.
    EXPECT_EQ(entry.id.find_first_not_of("0123456789ABCDEF", 7), std::string::npos) << entry.id;
  }

  // A fresh UserDefaults on the same path has to get the entries from storage, so equality shows
  // that they were written and read back in order.
  platform::UserDefaults reread(profile.defaultsPath());
  PlatformStore relaunched(reread);
  EXPECT_EQ(relaunched.platforms.get(), store.platforms.get());

  relaunched.removeCustomPlatform(added[0].id);
  relaunched.removeCustomPlatform("youtube");  // built-ins stay
  // Two user entries less the removed one leaves one beside the built-ins. The "youtube" call
  // changes nothing.
  EXPECT_EQ(relaunched.platforms.get().size(), TirnPlatform::builtIns().size() + 1);
  platform::UserDefaults third(profile.defaultsPath());
  // The third launch shows that the removal was saved too, not just applied in memory.
  EXPECT_EQ(userEntries(PlatformStore(third)), std::vector<TirnPlatform>{added[1]});
}

// One unreadable element must not hide the readable ones, and a save must
// write back what could not be read.
TEST(PlatformStoreTest, KeepsReadableEntriesAndNeverOverwritesUnreadableData) {
  const nlohmann::json good = nlohmann::json(
      TirnPlatform{"custom_0000AAAA", "Kept", "", "https://kept.example/", "globe", "blue", false, {}, {}, {}}
          .toJson());
  // This copy differs from the readable element in its id and in the missing member, so the
  // missing member is what makes it unreadable.
  nlohmann::json lacksBuiltIn = good;
  lacksBuiltIn.erase("isBuiltIn");
  lacksBuiltIn["id"] = "custom_0000BBBB";
  // `readable` is the number of user entries the store should show after loading `stored`. A value
  // that is no array gives none, but it still has to be preserved.
  struct Case {
    const char* label;
    nlohmann::json stored;
    std::size_t readable;
  } cases[] = {
      {"one element lacks isBuiltIn", nlohmann::json::array({good, lacksBuiltIn}), 1},
      {"elements that are not objects", nlohmann::json::array({42, good, "text", nullptr}), 1},
      {"not an array", nlohmann::json::object({{"id", "x"}}), 0},
      {"a string", "[{\"id\":", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemporaryProfile profile;
    {
      platform::UserDefaults seed(profile.defaultsPath());
      seed.set(kCustomPlatformsKey, c.stored);
    }
    // The seeding object is gone by now, so the store under test starts from what the profile
    // holds.
    platform::UserDefaults defaults(profile.defaultsPath());
    PlatformStore store(defaults);
    EXPECT_EQ(userEntries(store).size(), c.readable);
    EXPECT_EQ(defaults.value(kCustomPlatformsKey), c.stored) << "loading writes nothing";

    // Adding an entry forces a save, the moment at which unread data could be lost.
    store.addCustomPlatform("New", "new.example", "", "", "");
    nlohmann::json saved = *defaults.value(kCustomPlatformsKey);
    ASSERT_TRUE(saved.is_array());
    // Every stored element is still there, next to the new entry.
    std::multiset<std::string> before, after;
    // A multiset of dumped text compares the elements without regard to their order and still
    // counts duplicates.
    if (c.stored.is_array()) {
      for (const auto& element : c.stored) before.insert(element.dump());
    } else {
      // A stored value that is no array counts as one element, which the save has to place inside
      // the new array.
      before.insert(c.stored.dump());
    }
    for (const auto& element : saved) after.insert(element.dump());
    for (const std::string& element : before) EXPECT_EQ(after.count(element), before.count(element)) << element;
    // For the four mixed elements this means five saved: one readable, three unreadable and the
    // new one.
    EXPECT_EQ(saved.size(), before.size() + 1);

    // The next launch shows the same readable entries plus the new one.
    platform::UserDefaults reread(profile.defaultsPath());
    PlatformStore relaunched(reread);
    EXPECT_EQ(userEntries(relaunched).size(), c.readable + 1);
    // In the mixed case both sides give 5 - 2 = 3, so a relaunch neither drops nor duplicates the
    // unread elements.
    EXPECT_EQ(unreadableCount(relaunched, reread), unreadableCount(store, defaults));
  }
}

}  // namespace
}  // namespace tirn::runtime
