// The embedded list is the committed file, byte for byte.
#include "core/src/builtin_filter_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
}  // namespace tirn
