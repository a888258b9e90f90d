#include "engine/filters/candidate_hints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/blocker.h"
#include "engine/filters/filter_data_context.h"
#include "engine/request.h"
#include "tests/engine/filters/flat_engine_test_support.h"

namespace tirn {
namespace testing {

// The number of rules that have a hint, read from the inside.
struct CandidateHintsProbe {
  static std::size_t hinted_rules(const CandidateHints& hints) { return hints.hints_.size(); }
};

}  // namespace testing

namespace {

// Token-less rules of every pattern form, all filed under key 0 of one list,
// so that they share one crowded key and get hints.
const std::vector<std::string_view> kRules = {
    "/a/b",            "/a/b|",          "|https://a.b/x|",  "|http://a.b/x|",  "||a.b^",
    "||a.b/x",         "||b.a^$image",   "||a.b^$third-party", "||a.b/x*y^",    "/x*y^",
    "/x*Q^",           "/Q/$match-case", "/y-x/$script,~third-party", "||b.",  "||.b/",
    "/x\\d*y^",        "-a-$ping",       "||a.b|",           "/q/$~image",      "/x^y",
    "/y.x/$method=post",
};

// Random addresses over a few bytes, so that most rules match some of them.
std::string random_address(std::mt19937& random) {
  static const std::string host_parts[] = {"a", "b", "a.b", "b.a", "x.a.b", "b.a.b"};
  static const std::string path_parts[] = {"a", "b", "x", "y", "Q", "q", "-", ".", "/", "y-x", "x5y", "\\d"};
  std::string url = random() % 4 == 0 ? "http://" : "https://";
  url += host_parts[random() % std::size(host_parts)];
  const int parts = static_cast<int>(random() % 7);
  url += '/';
  for (int i = 0; i < parts; ++i) url += path_parts[random() % std::size(path_parts)];
  return url;
}

// The hints of the rules of the key whose first rule is at `first`, as the
// list's lookup finds them.
const CandidateHint* hints_at(const FilterDataContext& context, const testing::NetworkMap& map, std::size_t first) {
  const KeyLookupAids aids = context.lookup_aids(map.index_vector());
  return aids.hints != nullptr ? aids.hints->for_key_at(first) : nullptr;
}

std::set<std::string> matched_lines(const FilterDataContext& context, const Request& request) {
  Blocker blocker = Blocker::from_context(std::shared_ptr<const FilterDataContext>(&context, [](const auto*) {}));
  RegexManager manager;
  std::set<std::string> lines;
  for (const CheckResult& result :
       blocker.get_list(NetworkListId::kFilters).check_all(request, Blocker::get_no_tags(), manager)) {
    lines.insert(result.rule_info->raw_line);
  }
  return lines;
}

TEST(CandidateHints, ACrowdedKeyFindsWhatEachRuleFindsAlone) {
  std::vector<testing::ListedRule> listed;
  for (const std::string_view rule : kRules) listed.push_back({rule, 5});
  const auto together = testing::build_network_engine(listed, {.optimize = false, .debug = true});
  // Every rule lies under key 0, and the key has hints.
  const auto map = testing::network_map(*together, 5, testing::MapKind::kTokens);
  ASSERT_EQ(map.get(0).size(), kRules.size());
  const KeyLookupAids aids = together->lookup_aids(map.index_vector());
  ASSERT_NE(aids.hints, nullptr);
  EXPECT_EQ(testing::CandidateHintsProbe::hinted_rules(*aids.hints), kRules.size());

  std::vector<std::shared_ptr<const FilterDataContext>> alone;
  for (const std::string_view rule : kRules) {
    alone.push_back(testing::build_network_engine({rule}, 5, {.optimize = false, .debug = true}));
  }
  static const char* kTypes[] = {"image", "script", "ping", "other", "document"};
  static const char* kSources[] = {"", "https://a.b/", "https://c.d/"};
  static const char* kMethods[] = {"get", "post"};
  std::mt19937 random(11);
  std::size_t matched = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string url = random_address(random);
    const auto request = Request::create(url, kSources[random() % 3], kTypes[random() % 5], kMethods[random() % 2]);
    ASSERT_TRUE(request.has_value()) << url;
    std::set<std::string> expected;
    for (const auto& context : alone) {
      for (const std::string& line : matched_lines(*context, *request)) expected.insert(line);
    }
    const std::set<std::string> found = matched_lines(*together, *request);
    ASSERT_EQ(found, expected) << url;
    matched += found.size();
  }
  // The addresses exercise the rules, not only their refusals.
  EXPECT_GT(matched, 2000u);
}

TEST(CandidateHints, HintsKeepTheMaskAndTheRarestPairs) {
  const auto context = testing::build_network_engine({"||a.b^", "/q-z", "/x*zq^", "/x\\d*y^", "/x*y/", "/qxq.z/"},
                                                     5, {.optimize = false, .debug = true});
  const auto map = testing::network_map(*context, 5, testing::MapKind::kTokens);
  const CandidateHint* hints = hints_at(*context, map, 0);
  ASSERT_NE(hints, nullptr);
  std::vector<unsigned> counts;
  std::size_t position = 0;
  for (const fb::NetworkFilter* rule : map.get(0)) {
    const CandidateHint hint = hints[position++];
    EXPECT_EQ(hint.mask.bits, rule->mask());  // single patterns: all of their pairs
    counts.push_back(hint.pair_count());
  }
  // "||a.b^": the pairs of "a.b"; "/q-z": three of its four; "/x*zq^": one
  // pair of each piece; "/qxq.z/": the pairs of the literal "qxq" the
  // expression needs; none for a pattern the expression engine reads (a
  // backslash) or a complete expression without a literal ("/x*y/").
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<unsigned>{0, 0, 2, 2, 2, 3}));
}

// Token-less plain rules with equal options are fused into one rule of
// several patterns, whose hint asks for one pair of any of them: the fused
// engine must decide every request as the unfused one does.
TEST(CandidateHints, FusedRulesDecideAsTheirParts) {
  const std::initializer_list<std::string_view> rules = {
      "-a-",     "_b_",     "-q-",       "-x-$image", "_y_$image", "/ab*cd^",  "/x*y-^",
      "||a.b^",  "||b.a/q", "/qxq.z/", "/zz9z/",    "/q/$~image", "||.b/x|", "/y.x/$script"};
  const auto fused = testing::build_network_engine(rules, 5, {.optimize = true});
  const auto apart = testing::build_network_engine(rules, 5, {.optimize = false});
  const auto map = testing::network_map(*fused, 5, testing::MapKind::kTokens);
  const CandidateHint* hints = hints_at(*fused, map, 0);
  ASSERT_NE(hints, nullptr);
  bool any_of_hint = false;
  std::size_t position = 0;
  for (const fb::NetworkFilter* rule : map.get(0)) {
    const CandidateHint& hint = hints[position++];
    if (rule->patterns() != nullptr) {
      any_of_hint = any_of_hint || hint.mask.intersects(CandidateHint::kAnyOf);
    }
  }
  ASSERT_TRUE(any_of_hint);
  ASSERT_GE(map.get(0).size(), CandidateHints::kMinHintedRules);

  static const std::string pieces[] = {"-a-", "_b_", "-q-", "-x-", "_y_", "ab", "cd", "/", "x", "y-",
                                       "qxq5z", "zz9z", "q", ".", "-", "a", "b"};
  static const char* kTypes[] = {"image", "script", "other"};
  std::mt19937 random(5);
  std::size_t blocked = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string url = random() % 2 ? "https://a.b/" : "https://b.a/";
    const int parts = static_cast<int>(random() % 6);
    for (int i = 0; i < parts; ++i) url += pieces[random() % std::size(pieces)];
    const auto request = Request::create(url, "", kTypes[random() % 3], "get");
    ASSERT_TRUE(request.has_value()) << url;
    const auto decide = [&](const std::shared_ptr<const FilterDataContext>& context) {
      Blocker blocker = Blocker::from_context(context);
      RegexManager manager;
      return blocker.get_list(NetworkListId::kFilters).check(*request, Blocker::get_no_tags(), manager).has_value();
    };
    const bool verdict = decide(apart);
    ASSERT_EQ(decide(fused), verdict) << url;
    blocked += verdict ? 1 : 0;
  }
  EXPECT_GT(blocked, 500u);
}

}  // namespace
}  // namespace tirn
