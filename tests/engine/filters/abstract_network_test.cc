/*
 * Checks how one network filter line is cut into exception mark, anchors, pattern and option text,
 * and how that option text becomes a list of typed options. The first test runs a table of lines
 * through the parser and recovers the pattern from the offsets it returns. The second calls the
 * option parser directly, with one string that mixes negation, lists and values.
 */
#include "engine/filters/abstract_network.h"

#include <gtest/gtest.h>

#include <string>

namespace tirn {
namespace {

TEST(AbstractNetworkFilter, FirstPass) {
  struct Case {
    const char* line;
    bool exception;
    AnchorKind anchor;
    bool right_anchor;
    std::string pattern;
    int options;  // -1: no option text
  };
  // In "|||" the first two bars make the hostname anchor and the third the right anchor, so the
  // pattern is empty. "a$b$image" is split at its last dollar, which keeps "a$b" as the pattern.
  const Case cases[] = {
      {"ad", false, AnchorKind::kNone, false, "ad", -1},
      {"@@ad", true, AnchorKind::kNone, false, "ad", -1},
      {"@", false, AnchorKind::kNone, false, "@", -1},
      {"@@", true, AnchorKind::kNone, false, "", -1},
      {"@@||a.example^$image,3p", true, AnchorKind::kHostname, false, "a.example^", 2},
      {"|ad|", false, AnchorKind::kLeft, true, "ad", -1},
      {"|||", false, AnchorKind::kHostname, true, "", -1},
      {"|$image", false, AnchorKind::kLeft, false, "", 1},
      {"||$image", false, AnchorKind::kHostname, false, "", 1},
      {"a|b", false, AnchorKind::kNone, false, "a|b", -1},
      {"a$b$image", false, AnchorKind::kNone, false, "a$b", 1},
      {"$domain=a.example", false, AnchorKind::kNone, false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string_view line = c.line;
    auto parsed = AbstractNetworkFilter::parse(line);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->exception, c.exception);
    EXPECT_EQ(parsed->anchor, c.anchor);
    EXPECT_EQ(parsed->right_anchor, c.right_anchor);
    // If the start lay past the end, the length given to substr would turn into a huge count.
    ASSERT_LE(parsed->pattern_start, parsed->pattern_end);
    EXPECT_EQ(line.substr(parsed->pattern_start, parsed->pattern_end - parsed->pattern_start),
              c.pattern);
    EXPECT_EQ(parsed->options ? static_cast<int>(parsed->options->size()) : -1, c.options);
  }
}

TEST(AbstractNetworkFilter, OptionValues) {
  // A value starts after the first '=', so "csp=a=b" holds "a=b". A bare "csp" has no value, while
  // "tag=" has an empty one. The regex entry in the domain list stays as a positive entry with an
  // empty name.
  auto options = abstract_network::parse_filter_options(
      "~~image,domain=a.x|~b.x||/re/,method=GET|~post|put,csp=a=b,csp,tag=,redirect=x=y");
  ASSERT_TRUE(options.has_value());
  ASSERT_EQ(options->size(), 7u);
  const auto& o = *options;
  EXPECT_EQ(o[0].kind, NetworkFilterOption::Kind::kImage);
  EXPECT_FALSE(o[0].positive);
  EXPECT_EQ(o[1].domains, (std::vector<DomainEntry>{{true, "a.x"}, {false, "b.x"}, {true, ""}}));
  EXPECT_EQ(o[2].methods, (std::vector<MethodEntry>{{true, HttpMethod::kGet},
                                                    {false, HttpMethod::kPost}}));
  EXPECT_EQ(o[3].value, "a=b");
  EXPECT_FALSE(o[4].value.has_value());
  EXPECT_EQ(o[5].value, "");
  EXPECT_EQ(o[6].value, "x=y");
}

}  // namespace
}  // namespace tirn
