/*
 * Parses filter lines into rules, passes them through the optimizer and checks which ones come
 * back fused. Rules whose mask agrees are joined into one rule with several patterns, while the
 * rest pass through unchanged. The checks identify results by their raw lines, so most rules here
 * are parsed in debug mode, and the " <+> " separator in a fused raw line shows which members went
 * in and in what order.
 */
#include "engine/filters/optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tirn {
namespace {

NetworkFilter rule(std::string_view line) {
  auto parsed = NetworkFilter::parse(line, /*debug=*/true);
  EXPECT_TRUE(parsed.has_value()) << line;
  return std::move(*parsed);
}

std::vector<std::string> raw_lines(const std::vector<NetworkFilter>& rules) {
  std::vector<std::string> lines;
  for (const NetworkFilter& r : rules) lines.emplace_back(r.raw_line ? r.raw_line->view() : "<none>");
  return lines;
}

TEST(Optimizer, MergesGroupsAndSortsByLineHash) {
  std::vector<NetworkFilter> input;
  for (const char* line : {"/a/b-*", "-x-$domain=a.example", "/c/d-*", "/e/f-*$image", "/g/h-*"}) {
    input.push_back(rule(line));
  }
  // Both ids have to be read before the vector is moved into optimize.
  const std::uint64_t lone_id = input[3].get_id();
  const std::uint64_t first_id = input[0].get_id();
  const std::vector<NetworkFilter> output = optimizer::optimize(std::move(input));

  // Five rules become three: the three plain ones fuse, and the $domain and $image rules each stay
  // alone. This must be an ASSERT because the lookup below falls back to output.front(), which
  // needs a non-empty result.
  ASSERT_EQ(output.size(), 3u);
  EXPECT_TRUE(std::is_sorted(output.begin(), output.end(),
                             [](const auto& a, const auto& b) { return a.line_hash < b.line_hash; }));
  const std::vector<std::string> lines = raw_lines(output);
  // Returns a copy, since the lambda's deduced return type drops the reference. Binding it to a
  // const reference, as done for the fused rule, keeps that copy alive to the end of the test.
  const auto find = [&](const char* line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    EXPECT_NE(it, lines.end()) << line;
    return it == lines.end() ? output.front() : output[static_cast<std::size_t>(it - lines.begin())];
  };
  // A group of three, in input order, with the first member's line hash.
  const NetworkFilter& fused = find("/a/b-* <+> /c/d-* <+> /g/h-*");
  ASSERT_TRUE(fused.pattern.is_any_of());
  std::vector<std::string> patterns(fused.pattern.begin(), fused.pattern.end());
  EXPECT_EQ(patterns, (std::vector<std::string>{"/a/b-", "/c/d-", "/g/h-"}));
  EXPECT_EQ(fused.line_hash, rule("/a/b-*").line_hash);
  // A fused rule takes over the first member's line hash but not its id.
  EXPECT_NE(fused.get_id(), first_id);
  // A rule the optimisation does not take, and a group of one, unchanged.
  EXPECT_TRUE(find("-x-$domain=a.example").opt_domains.has_value());
  EXPECT_EQ(find("/e/f-*$image").get_id(), lone_id);
}

TEST(Optimizer, OutputDoesNotDependOnGroupOrder) {
  // Many groups (one per mask); the same input twice gives the same output.
  const std::vector<std::string> lines = {"/a-*$image", "/b-*$script", "/c-*$image", "/d-*$font",
                                          "/e-*$script", "/f-*$font", "/g-*$media"};
  const auto run = [&] {
    std::vector<NetworkFilter> input;
    for (const std::string& line : lines) input.push_back(rule(line));
    return raw_lines(optimizer::optimize(std::move(input)));
  };
  const auto first = run();
  // Seven lines carry four distinct options: image, script and font twice each, media once. That
  // makes three fused rules and one left alone.
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(run(), first);
}

TEST(Optimizer, FusionOfFusedRulesKeepsEveryPattern) {
  const optimizer::SimplePatternGroup group;
  const NetworkFilter ab = group.fusion({rule("/a-*"), rule("/b-*")});
  // The first argument is already fused, so its two patterns must be spliced in ahead of the new
  // one, giving a flat list of three.
  const NetworkFilter abc = group.fusion({ab, rule("/c-*")});
  std::vector<std::string> patterns(abc.pattern.begin(), abc.pattern.end());
  EXPECT_EQ(patterns, (std::vector<std::string>{"/a-", "/b-", "/c-"}));
  EXPECT_EQ(abc.raw_line->view(), "/a-* <+> /b-* <+> /c-*");
}

TEST(Optimizer, WithoutRawLinesTheFirstMembersStays) {
  auto a = NetworkFilter::parse("/a-*", /*debug=*/false);
  auto b = NetworkFilter::parse("/b-*", /*debug=*/false);
  // Both parses must have succeeded before the optionals are dereferenced below.
  ASSERT_TRUE(a && b);
  const NetworkFilter fused = optimizer::SimplePatternGroup().fusion({*a, *b});
  EXPECT_FALSE(fused.raw_line.has_value());
}

}  // namespace
}  // namespace tirn
