/*
 * Pins down how configuration JSON from a server becomes a SignedConfigData: each test feeds text
 * and a server address to the reader and compares the resulting fields. Two sets of defaults are
 * at work. Text that cannot be used as a whole gives defaultLocalConfig, while a readable object
 * gets its missing or wrongly typed members filled in one by one. The last tests cover the
 * trimming and nesting helpers for the JSON text.
 */
#include "app/services/signed_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/config_json.h"

namespace tirn::services {
namespace {

constexpr char kServer[] = "https://cfg.example";

// The usual server address has no trailing slash, so the expected addresses also show that the
// separator is added.
SignedConfigData read(const std::string& raw, const std::string& server = kServer) {
  return parseSignedConfig(raw, server);
}

TEST(SignedConfigTest, TheDefaultConfiguration) {
  SignedConfigData config = defaultLocalConfig();
  ASSERT_EQ(config.posters.size(), 1u);
  const AdminPoster& poster = config.posters[0];
  EXPECT_EQ(poster.id, "poster_default_1");
  EXPECT_EQ(poster.title, "TAVIX Super App");
  EXPECT_EQ(poster.subtitle, "Explore, Install & Stream Ad-Free in One Place");
  EXPECT_EQ(poster.imageUrl, "");
  EXPECT_TRUE(poster.showButton);
  EXPECT_EQ(poster.buttonText, "Get Started \xE2\x86\x92");
  EXPECT_EQ(poster.buttonSize, "medium");
  EXPECT_EQ(poster.buttonPlace, "bottom_left");
  EXPECT_EQ(poster.buttonLink, "tirn://open/browser");
  EXPECT_EQ(poster.sortOrder, 0);
  EXPECT_TRUE(config.adminShortcuts.empty());
  EXPECT_TRUE(config.deletedBuiltins.empty());
  EXPECT_TRUE(config.notices.empty());
  EXPECT_TRUE(config.fallbackUrls.empty());
  EXPECT_EQ(config.maintenance, (AdminMaintenance{false, "Scheduled Maintenance",
                                                  "We are upgrading servers right now. Back shortly!"}));
  // The package address is empty here because this configuration is built without a server
  // address; reading "{}" derives one from the server.
  EXPECT_EQ(config.appUpdate, (AdminAppUpdate{7, "2.2.0", 7, "2.2", "", "", false, ""}));
  EXPECT_EQ(config.activeServerUrl, "");
}

TEST(SignedConfigTest, AnEmptyObjectTakesTheReadersOwnDefaults) {
  SignedConfigData config = read("{}");
  EXPECT_EQ(config.posters, defaultLocalConfig().posters);
  EXPECT_TRUE(config.adminShortcuts.empty());
  EXPECT_TRUE(config.deletedBuiltins.empty());
  EXPECT_TRUE(config.notices.empty());
  // This message differs from the one in defaultLocalConfig, which lets a test tell an object that
  // was read from a text that was refused.
  EXPECT_EQ(config.maintenance,
            (AdminMaintenance{false, "Scheduled Maintenance", "Upgrading TAVIX servers right now."}));
  EXPECT_EQ(config.appUpdate,
            (AdminAppUpdate{7, "2.2.0", 7, "2.2", "https://cfg.example/TirnApp.ipa", "", false, ""}));
  EXPECT_EQ(config.activeServerUrl, "");
  EXPECT_TRUE(config.fallbackUrls.empty());
}

TEST(SignedConfigTest, AnythingButAnObjectGivesTheDefaultConfigurationItself) {
  // Both deep texts are well-formed JSON, so they are refused for their depth alone. The objects
  // are nested 300 levels, just past the limit of 256 checked at the end of the file.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  std::string deepObject;
  for (int i = 0; i < 300; ++i) deepObject += "{\"a\":";
  deepObject += "1" + std::string(300, '}');
  // The texts with NUL bytes pass their lengths, 3 and 9, because a string built from the bare
  // pointer would end at the NUL and lose what is being tested.
  const std::vector<std::string> cases = {
      "", "not json", "[]", "[{}]", "\"text\"", "5", "null", "true", "{\"posters\": [", "{} {}",
      deep, deepObject,
      std::string("{\"maintenance\": {\"title\": \"a\xff\"}}"),  // invalid UTF-8
      std::string("{\0}", 3), std::string("{\"a\": 1}\0", 9),     // NUL bytes
  };
  for (const std::string& raw : cases) {
    SCOPED_TRACE(raw.substr(0, 40));
    // The whole configuration is compared, so nothing of a partly readable text may leak through,
    // such as the title in the case with invalid UTF-8.
    EXPECT_EQ(read(raw), defaultLocalConfig());
  }
}

TEST(SignedConfigTest, HostileNumbersAndDuplicateKeysNeverCrash) {
  struct Case {
    std::string sortOrder;
    std::int64_t expected;
  };
  // Numbers beyond the 64-bit range are clamped to its nearest end: 9223372036854775808 is one too
  // large and gives INT64_MAX. Fractions are cut towards zero, so -2.9 gives -2 and not -3, and
  // booleans count as 1 and 0.
  const Case cases[] = {
      {"9223372036854775808", INT64_MAX}, {"1e300", INT64_MAX}, {"-1e300", INT64_MIN},
      {"18446744073709551616", INT64_MAX}, {"-9223372036854775809", INT64_MIN},
      {"9223372036854775807", INT64_MAX}, {"-2.9", -2}, {"true", 1}, {"false", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sortOrder);
    SignedConfigData config = read(R"({"posters": [{"id": "p", "sort_order": )" + c.sortOrder + "}]}");
    ASSERT_EQ(config.posters.size(), 1u);
    EXPECT_EQ(config.posters[0].sortOrder, c.expected);
  }
  // A number no double holds makes the text unreadable as a whole.
  EXPECT_EQ(read(R"({"posters": [{"id": "p", "sort_order": 1e400}]})"), defaultLocalConfig());
  // A key given twice keeps its last value.
  EXPECT_EQ(read(R"({"maintenance": {"title": "first", "title": "last"}})").maintenance.title, "last");
}

TEST(SignedConfigTest, ValueKinds) {
  struct Case {
    const char* json;  // one notice object's members
    std::int64_t createdAt;
    const char* title;
  };
  // A number in quotes is not converted: "9" gives 0, the same as a missing date. In the last case
  // the title is a number and reads as empty, yet the notice stays because it has a message.
  const Case notices[] = {
      {R"("title": "t", "created_at": 9.9)", 9, "t"},
      {R"("title": "t", "created_at": "9")", 0, "t"},
      {R"("title": "t", "created_at": true)", 1, "t"},
      {R"("title": 5, "message": "m")", 0, ""},
  };
  for (const Case& c : notices) {
    SCOPED_TRACE(c.json);
    SignedConfigData config = read(std::string(R"({"notices": [{)") + c.json + "}]}");
    ASSERT_EQ(config.notices.size(), 1u);
    EXPECT_EQ(config.notices[0].createdAt, c.createdAt);
    EXPECT_EQ(config.notices[0].title, c.title);
  }

  struct BoolCase {
    const char* value;
    bool showButton;
  };
  // Numbers work as booleans, with zero false and the others here true. A string or null gives the
  // button's default, true, so "no" does not switch it off.
  const BoolCase bools[] = {{"false", false}, {"0", false}, {"1", true}, {"0.0", false},
                            {"\"no\"", true}, {"2", true},  {"null", true}};
  for (const BoolCase& c : bools) {
    SCOPED_TRACE(c.value);
    SignedConfigData config = read(std::string(R"({"posters": [{"show_button": )") + c.value + "}]}");
    EXPECT_EQ(config.posters.at(0).showButton, c.showButton);
  }
  // Strings are used as they are: no trimming, no case change.
  EXPECT_EQ(read(R"({"maintenance": {"title": "  Mixed Case  "}})").maintenance.title, "  Mixed Case  ");
}

TEST(SignedConfigTest, PostersDefaultsPositionsAndStableSort) {
  SignedConfigData config = read(R"({"posters": [
      {"id": "a", "sort_order": 1},
      {"title": "no id", "sort_order": 1},
      {"id": "c"},
      {"id": "d", "sort_order": -5, "image_url": "img/d.png", "button_link": "/relative",
       "button_size": "large", "button_place": "top_right", "button_text": "Go", "show_button": false}
  ]})");
  std::vector<std::string> ids;
  for (const auto& poster : config.posters) ids.push_back(poster.id);
  // c has no sort key: its index 2 sorts after both 1s, which keep their order.
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "a", "poster_1", "c"}));
  // Poster d comes first with its -5. Its relative image path is joined to the server address,
  // while its button link stays exactly as given.
  EXPECT_EQ(config.posters[0], (AdminPoster{"d", "", "", "https://cfg.example/img/d.png", false, "Go", "large",
                                            "top_right", "/relative", -5}));
  // The array index is not just used for sorting but stored as the sort order, here 2. Size and
  // place also have defaults, while the missing texts stay empty.
  EXPECT_EQ(config.posters[3], (AdminPoster{"c", "", "", "", true, "", "medium", "bottom_left", "", 2}));

  // A poster without a sort key at index 0 comes before two with 1.
  config = read(R"({"posters": [{"id": "z"}, {"id": "x", "sort_order": 1}, {"id": "y", "sort_order": 1}]})");
  ASSERT_EQ(config.posters.size(), 3u);
  EXPECT_EQ(config.posters[0].id, "z");
  EXPECT_EQ(config.posters[1].id, "x");
  EXPECT_EQ(config.posters[2].id, "y");

  // The server cannot empty the poster list.
  for (const char* raw : {R"({"posters": []})", R"({"posters": [1]})", R"({"posters": [{"id": "a"}, 2]})",
                          R"({"posters": {}})"}) {
    SCOPED_TRACE(raw);
    // One element that is no object voids the whole list: the valid poster "a" beside the 2 is not
    // kept, and the default poster takes over.
    EXPECT_EQ(read(raw).posters, defaultLocalConfig().posters);
  }
}

TEST(SignedConfigTest, ShortcutsSkipIncompleteEntriesButKeepTheirPositions) {
  // The first three entries are dropped for an id that is a number, an empty name and an empty
  // address. They still count as positions, so e without a sort key gets 4, its index in the sent
  // list, and f gets 5.
  SignedConfigData config = read(R"({"shortcuts": [
      {"id": 5, "name": "Number id", "url": "https://a"},
      {"id": "b", "name": "", "url": "https://b"},
      {"id": "c", "name": "C", "url": ""},
      {"id": "d", "name": "D", "url": "https://d", "sort_order": 1,
       "description": "A", "subtitle": "B", "accent_color": "red", "accent_hex": "blue",
       "icon_url": " /icons/d.png ", "category": "Tools"},
      {"id": "e", "name": "E", "url": "https://e", "subtitle": "B", "accent_hex": "blue"},
      {"id": "f", "name": "F", "url": "https://f", "description": 3, "accent_color": 4}
  ]})");
  ASSERT_EQ(config.adminShortcuts.size(), 3u);
  // When both spellings are present, description wins over subtitle and accent_color over
  // accent_hex. The icon path is trimmed before it is joined to the server address.
  EXPECT_EQ(config.adminShortcuts[0], (AdminShortcutPayload{"d", "D", "A", "https://d",
                                                            "https://cfg.example/icons/d.png", "Tools", "red", 1}));
  // Entry e has only the second spellings, so these are used, and the missing category becomes
  // "Social".
  EXPECT_EQ(config.adminShortcuts[1], (AdminShortcutPayload{"e", "E", "B", "https://e", "", "Social", "blue", 4}));
  // In f both values have the wrong kind and there is no second spelling to turn to, so the fixed
  // text and colour are used.
  EXPECT_EQ(config.adminShortcuts[2],
            (AdminShortcutPayload{"f", "F", "Ad-Free App", "https://f", "", "Social", "purple", 5}));
  // One wrong element voids this list as well, but unlike the posters there is no default entry to
  // replace it.
  EXPECT_TRUE(read(R"({"shortcuts": [{"id": "a", "name": "A", "url": "u"}, 7]})").adminShortcuts.empty());
}

TEST(SignedConfigTest, NoticesAreNamedByTheirIndexAndSortedNewestFirst) {
  SignedConfigData config = read(R"({"notices": [
      {"title": "", "message": "", "created_at": 100},
      {"title": "five", "created_at": 5},
      {"message": "nine", "created_at": 9, "link_url": "tirn://open/reddit", "link_label": "Look"},
      {"id": "seven", "title": "seven", "created_at": 7},
      {"id": "also-nine", "title": "x", "created_at": 9}
  ]})");
  std::vector<std::string> ids;
  for (const auto& notice : config.notices) ids.push_back(notice.id);
  // The first notice has neither title nor message and is dropped, but it still counts as index 0,
  // so "five" becomes notice_1. The two notices dated 9 keep the order in which they were sent.
  EXPECT_EQ(ids, (std::vector<std::string>{"notice_2", "also-nine", "seven", "notice_1"}));
  EXPECT_EQ(config.notices[0], (AdminNotice{"notice_2", "", "nine", "tirn://open/reddit", "Look", 9}));
  // A notice without a link label gets "Open", even when it has no link either.
  EXPECT_EQ(config.notices[3], (AdminNotice{"notice_1", "five", "", "", "Open", 5}));
}

TEST(SignedConfigTest, DeletedBuiltinsAndTheirAlternativeKey) {
  struct Case {
    const char* raw;
    std::set<std::string> expected;
  };
  // The second key is read only when the first holds no usable list. An empty list is usable and
  // so hides "reddit", while [1] is not and lets it through. One null voids a list, and ids are
  // neither trimmed nor lower-cased.
  const Case cases[] = {
      {R"({"deleted_builtins": ["reddit", "x", "reddit"]})", {"reddit", "x"}},
      {R"({"deleted_builtins": [], "deleted_builtin_ids": ["reddit"]})", {}},
      {R"({"deleted_builtins": [1], "deleted_builtin_ids": ["reddit"]})", {"reddit"}},
      {R"({"deleted_builtin_ids": [" Reddit "]})", {" Reddit "}},
      {R"({"deleted_builtin_ids": ["a", null]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(read(c.raw).deletedBuiltins, c.expected);
  }
}

TEST(SignedConfigTest, MaintenanceAndUpdateObjects) {
  SignedConfigData config = read(R"({
      "maintenance": {"enabled": 1, "title": "Down", "message": "Soon"},
      "app_update": {"android_version_code": 12, "android_version_name": "3.0", "ios_build": 9.7,
                     "ios_version": "3.1", "ios_ipa_url": "https://dl.example/T.ipa",
                     "ios_ota_url": "itms-services://?action=download", "force_update": true,
                     "release_notes": "Fixes"}})");
  // The number 1 switches maintenance on, the build 9.7 is cut to 9, and a full package address is
  // taken over unchanged.
  EXPECT_EQ(config.maintenance, (AdminMaintenance{true, "Down", "Soon"}));
  EXPECT_EQ(config.appUpdate, (AdminAppUpdate{12, "3.0", 9, "3.1", "https://dl.example/T.ipa",
                                              "itms-services://?action=download", true, "Fixes"}));
  // Wrong kinds for the objects themselves: every field takes its default.
  config = read(R"({"maintenance": [], "app_update": "x"})", "https://s/");
  EXPECT_EQ(config.maintenance.message, "Upgrading TAVIX servers right now.");
  // This server address already ends in a slash, and the derived address must not get a second
  // one.
  EXPECT_EQ(config.appUpdate.iosIpaUrl, "https://s/TirnApp.ipa");
  EXPECT_EQ(read(R"({"app_update": {"ios_ipa_url": "pkg/T.ipa"}})", "http://s:8/").appUpdate.iosIpaUrl,
            "http://s:8/pkg/T.ipa");
}

TEST(SignedConfigTest, ResolvingMediaPaths) {
  struct Case {
    const char* value;
    const char* server;
    const char* expected;
  };
  const Case cases[] = {
      {"img/a.png", "https://s/", "https://s/img/a.png"},
      {"  /img/a.png \n", "https://s/", "https://s/img/a.png"},
      {"/img/a.png", "https://s", "https://s/img/a.png"},
      {" https://cdn/x.png ", "https://s", "https://cdn/x.png"},
      {"http://cdn/x.png", "https://s", "http://cdn/x.png"},
      {"HTTPS://cdn/x.png", "https://s/", "https://s/HTTPS://cdn/x.png"},
      {"", "https://s", ""},
      {" \t\u3000", "https://s", ""},
      {"a", "https://s//", "https://s//a"},   // one trailing "/" only
      {"a", " https://s ", " https://s /a"},  // the server address is not trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " | " + c.server);
    EXPECT_EQ(resolveMediaURL(c.value, c.server), c.expected);
  }
}

TEST(SignedConfigTest, ServerAddresses) {
  SignedConfigData config = read(R"({"cloud": {
      "active_server_url": "  https://new.example/ \n",
      "fallback_urls": [" https://b.example ", "ftp://c", "HTTPS://d", "https://b.example", "httpx", ""]}})");
  // White space is trimmed here, but the trailing slash stays part of the address.
  EXPECT_EQ(config.activeServerUrl, "https://new.example/");
  EXPECT_EQ(config.fallbackUrls, (std::vector<std::string>{"https://b.example", "https://b.example", "httpx"}));
  // A single element that is no string empties the list, including the valid address before it.
  EXPECT_TRUE(read(R"({"cloud": {"fallback_urls": ["https://a", 3]}})").fallbackUrls.empty());
  EXPECT_EQ(read(R"({"cloud": {"active_server_url": 5}})").activeServerUrl, "");
  EXPECT_EQ(read(R"({"cloud": "https://a"})").activeServerUrl, "");
}

TEST(ConfigJsonTest, TrimsUnicodeWhiteSpaceAndStopsAtInvalidBytes) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Only the ends are trimmed; the space between a and b stays. A byte sequence that is not valid
  // UTF-8 ends the trimming on its side, so the cut-off character in the fourth case survives
  // while the space before it goes.
  const Case cases[] = {
      {" \t\r\n\v\f a b \u00a0\u2028\u2029\u3000\u0085", "a b"},
      {"\u200b x", "\u200b x"},  // a zero-width space is no white space
      {"\xff x \xff", "\xff x \xff"},
      {" \xe2\x80", "\xe2\x80"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.expected);
  }
}

TEST(ConfigJsonTest, NestingLimitCountsOnlyBracketsOutsideStrings) {
  // The limit is inclusive: 256 open brackets pass and 257 do not.
  EXPECT_TRUE(jsonNestingWithin(std::string(256, '[') + std::string(256, ']')));
  EXPECT_FALSE(jsonNestingWithin(std::string(257, '[')));
  // The real depth is 1, as the thousand brackets lie inside a string. The escaped quote after
  // them must not count as the string's end.
  EXPECT_TRUE(jsonNestingWithin("[\"" + std::string(1000, '[') + "\\\"" + "\"]"));
  EXPECT_TRUE(parseJsonDocument(std::string(256, '[') + std::string(256, ']')));
  // The brackets are balanced, so this is proper JSON and only its depth makes the parser refuse
  // it.
  EXPECT_FALSE(parseJsonDocument(std::string(257, '[') + std::string(257, ']')));
}

}  // namespace
}  // namespace tirn::services
