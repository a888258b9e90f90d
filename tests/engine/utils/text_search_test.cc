#include "engine/utils/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tirn {
namespace {

// Every pattern and start position over a few texts that hold repeats,
// near-misses (right first and last byte, wrong middle) and bytes past
// ASCII: the answer is the library's.
TEST(FindText, AgreesWithTheLibraryEverywhere) {
  const std::vector<std::string> texts = {
      "", "a", "https://a.com/b/c.js?x=/b/", "aXa aba abba abXba", std::string("\0a\0\xFF\xFE", 5), "////",
  };
  const std::vector<std::string> patterns = {
      "", "a", "/", "ab", "aba", "abba", "/b/", ".com/", "https://a.com/b/c.js?x=/b/!", "//", std::string("\0\xFF", 2),
      std::string("\xFF", 1),
  };
  for (const std::string& text : texts) {
    for (const std::string& pattern : patterns) {
      for (std::size_t from = 0; from <= text.size() + 1; ++from) {
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\", pattern \"" << pattern << "\", from " << from);
        EXPECT_EQ(find_text(text, pattern, from), std::string_view(text).find(pattern, from));
      }
    }
  }
}

}  // namespace
}  // namespace tirn
