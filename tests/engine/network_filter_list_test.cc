/*
 * Runs small rule sets through a NetworkFilterList and checks which rules it finds, in what order
 * and how often. A test first calls build(), which fills the fixture's context and blocker; list()
 * then fetches the list under test from that blocker, and check() or check_all() is asked about a
 * Request. raw_lines() turns the results into rule texts, so a whole answer can be compared in
 * order.
 */
#include "engine/network_filter_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blocker.h"
#include "engine/filters/filter_data_context.h"
#include "engine/request.h"
#include "tests/engine/filters/flat_engine_test_support.h"

namespace tirn {
namespace {

std::vector<std::string> raw_lines(const std::vector<CheckResult>& results) {
  std::vector<std::string> lines;
  for (const CheckResult& result : results) {
    lines.push_back(result.rule_info ? result.rule_info->raw_line : std::string("<no info>"));
  }
  return lines;
}

class NetworkFilterListTest : public ::testing::Test {
 protected:
  // Debug is on since the tests tell rules apart by rule_info->raw_line. This must run before
  // list(), which dereferences blocker_ without looking whether it is set.
  void build(std::initializer_list<std::string_view> lines) {
    context_ = testing::build_network_engine(lines, 5, {.optimize = false, .debug = true});
    blocker_.emplace(Blocker::from_context(context_));
  }
  NetworkFilterList list() const { return blocker_->get_list(NetworkListId::kFilters); }

  std::shared_ptr<const FilterDataContext> context_;
  std::optional<Blocker> blocker_;
  RegexManager manager_;
};

// check() stops at the first phase that finds a rule: source domains, then
// request domains, then tokens; check_all() lists them all in that order.
TEST_F(NetworkFilterListTest, PhasesRunInOrder) {
  // The rules are written in the reverse of the expected order, so an answer in order of writing
  // would fail.
  build({"||b.com^$image", "$image,to=b.com", "$image,domain=a.com"});
  const Request request = *Request::create("https://b.com/x.png", "https://a.com/", "image", "");
  const auto first = list().check(request, Blocker::get_no_tags(), manager_);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->rule_info->raw_line, "$image,domain=a.com");
  EXPECT_EQ(raw_lines(list().check_all(request, Blocker::get_no_tags(), manager_)),
            (std::vector<std::string>{"$image,domain=a.com", "$image,to=b.com", "||b.com^$image"}));
}

// A rule filed under two keys that the request both hits is tested, and
// listed, twice: nothing is de-duplicated.
TEST_F(NetworkFilterListTest, RuleReachedTwiceIsListedTwice) {
  build({"$image,domain=a.com|www.a.com"});
  const Request request = *Request::create("https://c.org/x.png", "https://www.a.com/", "image", "");
  EXPECT_EQ(list().check_all(request, Blocker::get_no_tags(), manager_).size(), 2u);
  const Request other = *Request::create("https://c.org/x.png", "https://a.com/", "image", "");
  EXPECT_EQ(list().check_all(other, Blocker::get_no_tags(), manager_).size(), 1u);
}

TEST_F(NetworkFilterListTest, TaggedRulesNeedTheirTag) {
  build({"||t.com^$tag=ads", "||u.com^"});
  const Request tagged = *Request::create("https://t.com/", "", "script", "");
  const Request untagged = *Request::create("https://u.com/", "", "script", "");
  TagSet ads{"ads"};
  TagSet other{"other"};
  EXPECT_FALSE(list().check(tagged, Blocker::get_no_tags(), manager_).has_value());
  // Having some tag is not enough: the set must hold the rule's own. The untagged rule answers
  // with or without tags.
  EXPECT_FALSE(list().check(tagged, other, manager_).has_value());
  EXPECT_TRUE(list().check(tagged, ads, manager_).has_value());
  EXPECT_TRUE(list().check(untagged, Blocker::get_no_tags(), manager_).has_value());
  EXPECT_TRUE(list().check(untagged, ads, manager_).has_value());
}

TEST_F(NetworkFilterListTest, EmptyListsAndRequestsWithoutHashes) {
  build({"/ad.$domain=a.com", "/ad.$domain=~a.com"});
  EXPECT_TRUE(blocker_->get_list(NetworkListId::kImportant).is_empty());
  EXPECT_FALSE(list().is_empty());
  // No source address: the domain map is skipped; only the rule that
  // excludes a domain can apply.
  const Request request = *Request::create("https://c.org/ad.png", "", "image", "");
  EXPECT_EQ(raw_lines(list().check_all(request, Blocker::get_no_tags(), manager_)),
            (std::vector<std::string>{"/ad.$domain=~a.com"}));
}

}  // namespace
}  // namespace tirn
