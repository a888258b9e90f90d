/*
 * Checks a JSON key-value store on disk by opening a second object on the same path, so a value
 * counts as kept only when it can be read back from the file. Each test case works in a temporary
 * profile of its own. Covered are a plain round trip, files whose contents cannot be used, and
 * text that is not valid UTF-8.
 */
#include "platform/user_defaults.h"

#include <gtest/gtest.h>

#include "tests/platform/profile_support.h"
#include "tests/platform/platform_probes_support.h"

namespace tirn::platform {
namespace {

using testing::listFolder;
using testing::readFile;
using testing::TemporaryProfile;
using testing::writeFile;

TEST(UserDefaultsTest, KeepsValuesAcrossInstancesAndWritesOnlyTheFinalFile) {
  TemporaryProfile profile;
  {
    UserDefaults defaults(profile.defaultsPath());
    EXPECT_FALSE(defaults.value("tirn.a.v1"));
    EXPECT_TRUE(defaults.set("tirn.a.v1", nlohmann::json::array({1, "two"})));
    EXPECT_TRUE(defaults.set("tirn.b.v1", "text"));
    EXPECT_TRUE(defaults.remove("tirn.b.v1"));
  }
  UserDefaults reread(profile.defaultsPath());
  EXPECT_EQ(reread.value("tirn.a.v1"), nlohmann::json::array({1, "two"}));
  EXPECT_FALSE(reread.value("tirn.b.v1"));
  // The temporary file of the atomic write is gone.
  EXPECT_EQ(listFolder(profile.directories().config), std::vector<std::string>{"defaults.json"});
}

TEST(UserDefaultsTest, NeverOverwritesAFileItCouldNotRead) {
  // Four ways to be unusable: an object cut off halfway, valid JSON with an array at the top,
  // bytes that are not UTF-8, and a top-level null.
  const std::string cases[] = {"{\"tirn.x\": [1, 2", "[1, 2, 3]", std::string("\xff\xfe garbage", 10), "null"};
  for (const std::string& contents : cases) {
    SCOPED_TRACE(contents);
    TemporaryProfile profile;
    ASSERT_TRUE(writeFile(profile.defaultsPath(), contents));
    UserDefaults defaults(profile.defaultsPath());
    EXPECT_TRUE(UserDefaultsProbe::startedFromUnreadableFile(defaults));
    EXPECT_FALSE(defaults.value("tirn.x"));
    EXPECT_EQ(readFile(profile.defaultsPath()), contents) << "reading changes nothing";

    ASSERT_TRUE(defaults.set("tirn.y", 1));
    std::vector<std::string> files = listFolder(profile.directories().config);
    ASSERT_EQ(files.size(), 2u);
    // The first write moves the old contents aside under a longer name. The indexes rely on the
    // listing giving the shorter name first.
    EXPECT_EQ(files[0], "defaults.json");
    EXPECT_EQ(files[1].rfind("defaults.json.unreadable-", 0), 0u) << files[1];
    EXPECT_EQ(readFile(profile.directories().config + "/" + files[1]), contents);
    EXPECT_EQ(UserDefaults(profile.defaultsPath()).value("tirn.y"), 1);
  }
}

TEST(UserDefaultsTest, WritesInvalidUtf8AsReplacementCharacters) {
  TemporaryProfile profile;
  UserDefaults defaults(profile.defaultsPath());
  // The literal is split because a hex escape takes every hex digit after it, so \xffb would be
  // read as one escape.
  EXPECT_TRUE(defaults.set("tirn.name", std::string("a\xff" "b")));
  EXPECT_EQ(UserDefaults(profile.defaultsPath()).value("tirn.name"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace tirn::platform
