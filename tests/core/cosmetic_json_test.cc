// The page answer written in one go against the same answer merged as sets
// and written by write_cosmetic_json: the size planned first must be what
// is written, for answers with and without generic selectors, excepted
// runs at either end, escapes in every part and a script.
#include "core/src/cosmetic_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tirn {
namespace {

struct Page {
  const char* label;
  std::vector<std::string_view> specific;    // sorted, each once
  std::vector<std::string_view> exceptions;  // sorted, each once
  std::string_view script;
  bool with_generic;
};

// The answer as the engine's set answer gives it: generic (unless left
// out) and specific selectors, less the exceptions, sorted.
std::optional<std::string> reference(const std::vector<std::string_view>& generic, const Page& page) {
  std::set<std::string, std::less<>> selectors(page.specific.begin(), page.specific.end());
  if (page.with_generic) selectors.insert(generic.begin(), generic.end());
  for (const std::string_view exception : page.exceptions) {
    if (const auto it = selectors.find(exception); it != selectors.end()) selectors.erase(it);
  }
  CosmeticResult result;
  result.hide_selectors.assign(selectors.begin(), selectors.end());
  result.injected_script = std::string(page.script);
  result.generichide = !page.with_generic;
  return write_cosmetic_json(result);
}

MallocText write(CosmeticJsonWriter& writer, const std::vector<std::string_view>& generic,
                 const Page& page) {
  PageSelectorViews views;
  views.specific = page.specific;
  views.exceptions = page.exceptions;
  views.injected_script = page.script;
  views.with_generic = page.with_generic;
  views.generichide = !page.with_generic;
  return writer.write(generic, views);
}

TEST(CosmeticJsonWriter, WritesWhatTheMergedResultWrites) {
  const std::string nul("a\0b", 3);
  // Three generic selectors share their first eight bytes.
  const std::vector<std::string_view> generic = {"#g1",           ".g\"2",         "[class^=\"a\"]",
                                                 "[class^=\"b\"]", "[class^=\"c\"]", "[g=\"3\\\"]",
                                                 "g4",            "g\u00e95"};
  const Page pages[] = {
      {"generic only", {}, {}, "", true},
      {"nothing at all", {}, {}, "", false},
      {"own before, between, after and among the generic ones",
       {"#a", ".g\"2", "b", "g4", "z"}, {}, "", true},
      {"first, middle and last generic excepted", {}, {"#g1", "g4", "g\u00e95"}, "", true},
      {"every generic excepted",
       {},
       {"#g1", ".g\"2", "[class^=\"a\"]", "[class^=\"b\"]", "[class^=\"c\"]", "[g=\"3\\\"]", "g4",
        "g\u00e95"},
       "",
       true},
      {"own and excepted among generic ones of the same first eight bytes",
       {"[class^=\"", "[class^=\"a\"]", "[class^=\"ab\"]", "[class^=\"d\"]"},
       {"[class^=\"b\"]", "[class^=\"bb\"]"},
       "",
       true},
      {"exceptions the generic ones lack", {"b"}, {"#a", "g3", "zz"}, "", true},
      {"escapes in own selectors",
       {"\x01", "\t\n", nul, "a\"b", "a/b", "a\\b", "\u00fc\u2028\x7f"}, {}, "", true},
      {"own selectors only, escaped", {"\x1f", "\"q\""}, {}, "", false},
      {"plain script", {".x"}, {}, "run();", true},
      {"escaped script", {}, {}, "try {\n\"a\\b\"\r\x02\u00e9\n}", false},
      {"script beside exceptions", {"g0"}, {"#g1", ".g\"2"}, "x=\"/\";\f", true},
  };
  CosmeticJsonWriter writer(generic);  // one writer for every page: its room is reused
  ASSERT_TRUE(writer.has_generic());
  for (const Page& page : pages) {
    SCOPED_TRACE(page.label);
    const std::optional<std::string> expected = reference(generic, page);
    ASSERT_TRUE(expected.has_value());
    const MallocText written = write(writer, generic, page);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::string_view(written.get()), *expected);
  }
  // Answers for pages with generic selectors never get any lacking them.
  const std::vector<std::string_view> none;
  CosmeticJsonWriter empty(none);
  EXPECT_EQ(std::string_view(write(empty, none, pages[0]).get()), kEmptyCosmeticJson);
}

TEST(CosmeticJsonWriter, TextThatIsNotUtf8RefusesTheAnswer) {
  const std::vector<std::string_view> generic = {"g"};
  CosmeticJsonWriter writer(generic);
  EXPECT_EQ(write(writer, generic, {"own selector", {"a\xff"}, {}, "", true}), nullptr);
  EXPECT_EQ(write(writer, generic, {"script", {"a"}, {}, "\xc3", true}), nullptr);
  // The working room left by a refused answer does not leak into the next.
  const MallocText next = write(writer, generic, {"next", {"\"a\""}, {}, "", true});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(std::string_view(next.get()),
            R"({"hide_selectors":["\"a\"","g"],"injected_script":"","generichide":false})");

  const std::vector<std::string_view> bad_generic = {"a", "b\xfe"};
  CosmeticJsonWriter bad(bad_generic);
  EXPECT_FALSE(bad.has_generic());
  EXPECT_EQ(write(bad, bad_generic, {"with generic", {}, {}, "", true}), nullptr);
  const MallocText own = write(bad, bad_generic, {"without generic", {"c"}, {}, "", false});
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(std::string_view(own.get()),
            R"({"hide_selectors":["c"],"injected_script":"","generichide":true})");
}

// The library's own JSON string of `text`, nullopt when it refuses it.
std::optional<std::string> library_json(const std::string& text) {
  try {
    return nlohmann::ordered_json(text).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::strict);
  } catch (const nlohmann::ordered_json::type_error&) {
    return std::nullopt;
  }
}

// Texts are scanned eight bytes at a time and written directly unless they
// hold a control character or are not UTF-8: every byte value at every
// place of a word and of a short last word, and characters of two to four
// bytes, well formed or not, across word ends, against the library.
TEST(CosmeticJsonWriter, EveryByteAndSequenceAsTheLibraryWritesIt) {
  std::vector<std::string> texts;
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::size_t length : {1u, 7u, 8u, 9u, 17u}) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        texts.push_back(std::move(text));
      }
    }
  }
  const std::string sequences[] = {
      "\u00e9", "\u2028", "\U0001F600", "\U0010FFFF", "\xc0\x80", "\xc3", "\xed\xa0\x80", "\xe2\x82",
      "\xf4\x90\x80\x80", "\xf0\x9f\x98", "\x80", "\xfe", "\"\\\"", "\"\u00e9\\"};
  for (const std::string& sequence : sequences) {
    for (const std::size_t at : {0u, 5u, 6u, 7u, 8u}) {
      texts.push_back(std::string(at, 'b') + sequence + "\"c");
    }
  }
  const std::vector<std::string_view> generic = {"g"};
  CosmeticJsonWriter writer(generic);
  for (const std::string& text : texts) {
    if (text == "g") continue;  // the generic selector itself
    const std::optional<std::string> library = library_json(text);
    const std::optional<std::string> written =
        write_cosmetic_json(CosmeticResult{{text}, text, false});
    const MallocText page = write(writer, generic, {"", {text}, {}, text, true});
    if (!library) {
      EXPECT_FALSE(written.has_value()) << testing::PrintToString(text);
      EXPECT_EQ(page, nullptr) << testing::PrintToString(text);
      continue;
    }
    const std::string selectors = text < "g" ? *library + ",\"g\"" : "\"g\"," + *library;
    EXPECT_EQ(written, "{\"hide_selectors\":[" + *library + "],\"injected_script\":" + *library +
                           ",\"generichide\":false}")
        << testing::PrintToString(text);
    ASSERT_NE(page, nullptr) << testing::PrintToString(text);
    EXPECT_EQ(std::string_view(page.get()), "{\"hide_selectors\":[" + selectors +
                                                "],\"injected_script\":" + *library +
                                                ",\"generichide\":false}")
        << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace tirn
