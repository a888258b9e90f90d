/*
 * Checks whether single stored rules accept a request, what a match reports, and how stored
 * patterns are iterated. Rule text is built into an engine buffer, a Blocker is made from its
 * context, and the plain list is asked to check a parsed request; a result with a value means the
 * rule matched. One test assembles the buffer by hand, because it needs a rule that parsing would
 * not produce.
 */
#include "engine/filters/fb_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/blocker.h"
#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/network_engine.h"
#include "engine/request.h"
#include "tests/engine/filters/flat_engine_test_support.h"

namespace tirn {
namespace {

// The parts of a request. The defaults describe one without a source page, of type "other" and
// with no method, so a case lists only what it is about.
struct Probe {
  const char* url;
  const char* source = "";
  const char* type = "other";
  const char* method = "";
};

// The rule test of the one rule `line` (filed in the plain list) for a
// request; the list walk adds nothing for a single rule.
bool rule_matches(std::string_view line, const Probe& probe) {
  // Optimising is off so that the rule is tested as it was filed and does not pass through the
  // optimizer first.
  const auto context = testing::build_network_engine({line}, 5, {.optimize = false});
  const auto request = Request::create(probe.url, probe.source, probe.type, probe.method);
  // The function returns a bool, so a fatal assertion cannot be used. The failure is recorded
  // here, and the next line returns before the missing request is dereferenced.
  EXPECT_TRUE(request.has_value()) << probe.url;
  if (!request) return false;
  Blocker blocker = Blocker::from_context(context);
  RegexManager manager;
  // No tags are enabled, so a rule that depends on one could not be tested with this helper.
  return blocker.get_list(NetworkListId::kFilters)
      .check(*request, Blocker::get_no_tags(), manager)
      .has_value();
}

// Neighbouring cases mostly differ in one property of the rule or the request, so a failure points
// to a single step of the rule test.
TEST(FlatNetworkFilter, RuleTestTable) {
  struct Case {
    const char* label;
    const char* rule;
    Probe probe;
    bool expected;
  };
  // A missing source works in two ways: "domain=news.com" fails without one, while
  // "domain=~news.com" passes because nothing excluded was found. An exclusion also beats a listed
  // parent, so sport.news.com is refused and live.news.com accepted. In the wildcard cases,
  // "/ad*zq^" needs the piece "zq", which "/ad/zx/" lacks. The doubled backslash is C++ escaping
  // for \d: in "/ad5yx/" the class takes "5", the star "y", then comes "x", and "^" takes the
  // final slash.
  const Case cases[] = {
      // Request type.
      {"type bit present", "||a.com^$image", {"https://a.com/x.png", "", "image"}, true},
      {"type bit absent", "||a.com^$image", {"https://a.com/x.js", "", "script"}, false},
      {"negated type", "||a.com^$~image", {"https://a.com/x.png", "", "image"}, false},
      {"negated type leaves the others", "||a.com^$~image", {"https://a.com/x.js", "", "script"}, true},
      {"unknown type text is other", "||a.com^$other", {"https://a.com/", "", "weird"}, true},
      {"beacon is ping", "||a.com^$ping", {"https://a.com/", "", "beacon"}, true},
      {"document needs the document bit", "/x.js$script", {"https://a.com/x.js", "", "document"}, false},
      {"exception admits documents without the bit", "@@/x.js$script",
       {"https://a.com/x.js", "", "document"}, true},
      {"host rule without options admits documents", "||a.com^", {"https://a.com/", "", "document"}, true},
      // Party.
      {"third-party rule, third-party request", "||a.com^$third-party",
       {"https://a.com/", "https://b.com/"}, true},
      {"third-party rule, first-party request", "||a.com^$third-party",
       {"https://a.com/", "https://www.a.com/"}, false},
      {"first-party rule, no source counts as third party", "||a.com^$first-party",
       {"https://a.com/"}, false},
      {"first-party rule, same site", "||a.com^$first-party", {"https://x.a.com/", "https://a.com/"}, true},
      // Scheme.
      {"http rule, https request", "|http://a.com/", {"https://a.com/"}, false},
      {"http rule, http request", "|http://a.com/", {"http://a.com/"}, true},
      {"https scheme form", "|https://$image", {"https://a.com/x.png", "", "image"}, true},
      {"https scheme form, http request", "|https://$image", {"http://a.com/x.png", "", "image"}, false},
      {"websocket passes the scheme step", "|http://$websocket", {"wss://a.com/socket"}, true},
      // Method.
      {"post rule, post request", "||a.com^$method=post", {"https://a.com/", "", "xhr", "POST"}, true},
      {"post rule, get request", "||a.com^$method=post", {"https://a.com/", "", "xhr", "get"}, false},
      {"post rule, no method", "||a.com^$method=post", {"https://a.com/", "", "xhr", ""}, false},
      {"negated method", "||a.com^$method=~get", {"https://a.com/", "", "xhr", "head"}, true},
      {"negated method, that method", "||a.com^$method=~get", {"https://a.com/", "", "xhr", "GET"}, false},
      {"other method never matches a method rule", "||a.com^$method=get|post",
       {"https://a.com/", "", "xhr", "PUT"}, false},
      // Source domains.
      {"domain listed", "/ad.$domain=news.com", {"https://c.org/ad.png", "https://www.news.com/"}, true},
      {"domain not listed", "/ad.$domain=news.com", {"https://c.org/ad.png", "https://sport.com/"}, false},
      {"domain rule, no source", "/ad.$domain=news.com", {"https://c.org/ad.png"}, false},
      {"excluded domain", "/ad.$domain=~news.com", {"https://c.org/ad.png", "https://news.com/"}, false},
      {"excluded domain, no source passes", "/ad.$domain=~news.com", {"https://c.org/ad.png"}, true},
      {"excluded subdomain of a listed one", "/ad.$domain=news.com|~sport.news.com",
       {"https://c.org/ad.png", "https://sport.news.com/"}, false},
      {"listed, other subdomain", "/ad.$domain=news.com|~sport.news.com",
       {"https://c.org/ad.png", "https://live.news.com/"}, true},
      // Patterns: the byte pairs of the address may rule a pattern out, never
      // one that is there.
      {"plain pattern in an upper-case address", "/banner/x", {"https://a.com/BANNER/x"}, true},
      {"host part in an upper-case host", "||ads.a.com^", {"https://ADS.A.com/x"}, true},
      {"wildcard pattern, every piece there", "/ad*zq^", {"https://a.com/ad/zq/"}, true},
      {"wildcard pattern, a piece missing", "/ad*zq^", {"https://a.com/ad/zx/"}, false},
      {"wildcard pattern holding a class", "/ad\\d*x^", {"https://ad.com/ad5yx/"}, true},
      // Target domains.
      {"to listed", "/ad.$to=cdn.com", {"https://img.cdn.com/ad.png"}, true},
      {"to not listed", "/ad.$to=cdn.com", {"https://cdn.org/ad.png"}, false},
      {"to excluded", "/ad.$to=~cdn.com", {"https://cdn.com/ad.png"}, false},
      {"to excluded, other host", "/ad.$to=~cdn.com", {"https://x.org/ad.png"}, true},
      {"to and domain together", "/ad.$to=cdn.com,domain=news.com",
       {"https://cdn.com/ad.png", "https://news.com/"}, true},
      {"to and domain, wrong source", "/ad.$to=cdn.com,domain=news.com",
       {"https://cdn.com/ad.png", "https://blog.com/"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(rule_matches(c.rule, c.probe), c.expected);
  }
}

TEST(FlatNetworkFilter, DebugInfoOnlyInDebugBuilds) {
  // Dereferenced without a check, because the address is a fixed, well-formed literal.
  const Request request = *Request::create("https://a.com/", "", "other", "");
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "release");
    // The unrelated rule comes first so that the matching one has line index 1. An origin left at
    // zero would then be noticed.
    const auto context = testing::build_network_engine({"||b.com^", "||a.com^$redirect=x"}, 5,
                                                       {.optimize = false, .debug = debug});
    Blocker blocker = Blocker::from_context(context);
    RegexManager manager;
    const auto result =
        blocker.get_list(NetworkListId::kFilters).check(request, Blocker::get_no_tags(), manager);
    ASSERT_TRUE(result.has_value());
    // The redirect value is needed to act on the match, so it must be there in both kinds of
    // build.
    EXPECT_EQ(result->modifier_option, std::optional<std::string>("x"));
    if (debug) {
      // Fatal, because the lines below dereference the value.
      ASSERT_TRUE(result->rule_info.has_value());
      EXPECT_EQ(result->rule_info->raw_line, "||a.com^$redirect=x");
      // The pair is source index, then line index: the first source, second line.
      EXPECT_EQ(result->rule_info->location, (std::pair<std::uint32_t, std::uint32_t>(0, 1)));
    } else {
      EXPECT_FALSE(result->rule_info.has_value());
    }
  }
}

// The "to" lists count only with HAS_TO_DOMAINS; a table that carries them
// without the bit is tested as if it had none.
TEST(FlatNetworkFilter, ToListsNeedTheirBit) {
  for (const bool with_bit : {true, false}) {
    SCOPED_TRACE(with_bit ? "with the bit" : "without the bit");
    auto parsed = NetworkFilter::parse("/ad.$to=cdn.com", false);
    ASSERT_TRUE(parsed.has_value());
    NetworkFilter filter = std::move(parsed).value();
    // Only the bit is cleared. The target list stays in the filter and is still written, which
    // gives the mismatch under test.
    if (!with_bit) filter.mask.clear(NetworkFilterMask::kHasToDomains);
    EngineFlatBuilder builder;
    NetworkRulesBuilder rules(false);
    // Hands over the filter object itself; going through rule text would parse it again and set
    // the bit. No origin is given for source and line.
    rules.add_filter_internal(std::move(filter), NetworkFilterDebugData::kNone, NetworkFilterDebugData::kNone,
                              5, builder);
    // Offsets are valid only within the builder that made them, so the rules, cosmetic filters and
    // source info all go into the same one, before finish combines them.
    const auto lists = std::move(rules).serialize(builder);
    const auto cosmetic = write_empty_cosmetic_filters(builder);
    // A single source entry, the same number that an engine built without rules has.
    const std::vector<flatbuffers::Offset<fb::SourceInfo>> sources = {fb::create(builder, fb::SourceInfoArgs{})};
    const auto source_info = flat_serialize(builder, sources);
    auto finished = std::move(builder).finish(lists, cosmetic, source_info, false);
    // Finish returns either the memory or an error, and std::get below would throw on the error.
    ASSERT_TRUE(std::holds_alternative<VerifiedFlatbufferMemory>(finished));
    const auto context = FilterDataContext::create(std::move(std::get<VerifiedFlatbufferMemory>(finished)));
    Blocker blocker = Blocker::from_context(context);
    RegexManager manager;
    const NetworkFilterList list = blocker.get_list(NetworkListId::kFilters);
    const Request listed = *Request::create("https://cdn.com/ad.png", "", "image", "");
    const Request other = *Request::create("https://other.org/ad.png", "", "image", "");
    EXPECT_TRUE(list.check(listed, Blocker::get_no_tags(), manager).has_value());
    // With the bit, other.org is not the listed cdn.com and the rule refuses it. Without the bit
    // the list is ignored, and only the pattern "/ad." decides, which both addresses contain.
    EXPECT_EQ(list.check(other, Blocker::get_no_tags(), manager).has_value(), !with_bit);
  }
}

// Covers the two ends of the range: a rule with a list of patterns and a host rule with none, for
// which the loop must not run at all.
TEST(FlatPatternsIterator, SingleManyAndNone) {
  // Two token-less plain rules are fused by the optimizer into one with
  // two patterns; "||a.com^" stores none.
  const auto context = testing::build_network_engine({"-a-", "_b_", "||a.com^"}, 5, {.optimize = true});
  std::vector<std::vector<std::string>> seen;
  const auto* list = context->root()->network_rules()->Get(5);
  // Walks the stored rules directly, without keys, so the fused rule and the host rule are both
  // visited.
  for (const fb::NetworkFilter* rule : *list->filter_map_values()) {
    const FlatPatternsIterator patterns(*rule);
    std::vector<std::string> texts;
    for (std::string_view text : patterns) texts.emplace_back(text);
    // The reported size has to agree with the number of steps the iteration really takes.
    EXPECT_EQ(texts.size(), patterns.size());
    seen.push_back(texts);
  }
  // Stored order follows the numeric keys, so the results are sorted before comparing. The empty
  // list of the host rule then comes first.
  std::sort(seen.begin(), seen.end());
  const std::vector<std::vector<std::string>> expected = {{}, {"-a-", "_b_"}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tirn
