// The embedded list is the committed file, byte for byte, and the engine's
// parsers read every rule line of it as a rule.
#include "core/src/builtin_filter_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "engine/lists.h"

namespace tirn {
namespace {

TEST(BuiltinFilterList, EmbedsTheCommittedFile) {
  std::ifstream in(std::string(TIRN_SOURCE_DIR) + "/core/builtin_filter_list.txt",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(builtin_filter_list().size(), 93855u);
  EXPECT_TRUE(builtin_filter_list() == file);
}

TEST(BuiltinFilterList, EveryRuleLineParses) {
  int network = 0, cosmetic = 0, rejected = 0;
  for (std::string_view line : lists::split_lines(builtin_filter_list())) {
    Expected<ParsedLine, FilterParseError> parsed = lists::parse_filter(line, false, {});
    if (!parsed) {
      // Only the comments and empty lines may be rejected.
      EXPECT_TRUE(line.empty() || line.starts_with("! ")) << line;
      ++rejected;
    } else if (std::holds_alternative<NetworkFilter>(*parsed)) {
      ++network;
    } else {
      ++cosmetic;
    }
  }
  EXPECT_EQ(network, 4516);
  EXPECT_EQ(cosmetic, 54);
  EXPECT_EQ(rejected, 6);
}

TEST(BuiltinFilterList, HeaderGivesATitleOnly) {
  FilterListMetadata metadata = lists::read_list_metadata(builtin_filter_list());
  EXPECT_EQ(metadata.title, "Tirn Built-in Filters");
  EXPECT_FALSE(metadata.homepage.has_value());
  EXPECT_FALSE(metadata.expires.has_value());
  EXPECT_FALSE(metadata.redirect.has_value());
}

}  // namespace
}  // namespace tirn
