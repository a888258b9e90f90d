/*
 * Tests how one network rule is matched against one request, at two levels. Two tests call the
 * host-anchor and host-offset functions directly; the others build a buffer holding a single rule,
 * with optimize turned off, and ask the filter list whether it matches, so rule parsing and the
 * stored form take part in the result. Requests come from Request::create, except in the last
 * test, which fills one by hand to get a host that the URL does not contain.
 */
#include "engine/filters/network_matchers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/blocker.h"
#include "engine/filters/filter_data_context.h"
#include "engine/request.h"
#include "engine/utils/tokenizer.h"
#include "tests/engine/filters/flat_engine_test_support.h"

namespace tirn {
namespace {

using network_matchers::host_offset;
using network_matchers::is_anchored_by_hostname;

// Whether the one rule `line`, built into a flat buffer, passes the rule
// test for the request.
bool rule_matches(std::string_view line, std::string_view url, std::string_view source = "",
                  std::string_view type = "other", std::string_view method = "") {
  // List 5 here and kFilters below have to be the same list, or the check would look where the
  // rule was not filed.
  const auto context = testing::build_network_engine({line}, 5, {.optimize = false});
  const auto request = Request::create(url, source, type, method);
  // EXPECT_TRUE does not leave the function, so the return below is what prevents an empty request
  // from being dereferenced.
  EXPECT_TRUE(request.has_value()) << url;
  if (!request) return false;
  Blocker blocker = Blocker::from_context(context);
  // A new manager for each call means no expression state carries over from one table row to the
  // next.
  RegexManager manager;
  return blocker.get_list(NetworkListId::kFilters)
      .check(*request, Blocker::get_no_tags(), manager)
      .has_value();
}

TEST(IsAnchoredByHostname, Table) {
  struct Case {
    const char* label;
    const char* filter;
    const char* host;
    bool wildcard;
    bool expected;
  };
  // An occurrence counts if it starts at the host's start or after a dot and ends at the host's
  // end or before a dot; a dot at the filter's own edge serves as that boundary. In bad.com.ad.com
  // the first ad.com is at offset 1, after a letter, and the second at offset 8, after a dot, so
  // the search has to go on past the first hit. The two a.co rows show that the wildcard flag
  // lifts the condition on the end.
  const Case cases[] = {
      {"empty filter host anchors anywhere", "", "a.com", false, true},
      {"longer filter host", "www.a.com", "a.com", false, false},
      {"same length needs equal bytes", "a.com", "a.com", false, true},
      {"same length, other bytes", "b.com", "a.com", false, false},
      {"subdomain", "a.com", "x.a.com", false, true},
      {"ends without a dot before", "a.com", "xa.com", false, false},
      {"start followed by a dot", "a.com", "a.com.evil.org", false, true},
      {"start followed by a letter", "a.co", "a.com", false, false},
      {"start followed by a letter, wildcard", "a.co", "a.com", true, true},
      {"filter ending with a dot", "ads.", "ads.b.com", false, true},
      {"filter starting with a dot", ".b.com", "xb.b.com", false, true},
      {"in between needs dots both sides", "ad.b", "x.ad.b.com", false, true},
      {"in between after a letter", "ad.b", "xad.b.com", false, false},
      // A later occurrence on a label boundary anchors although the first
      // does not.
      {"second occurrence at the end", "ad.com", "bad.com.ad.com", false, true},
      {"second occurrence in between", "b.c", "ab.c.b.c.d", false, true},
      {"second occurrence at the end, short labels", "b.c", "ab.c.b.c", false, true},
      {"no occurrence on any boundary", "ad.com", "bad.com.xad.com", false, false},
      {"case is not folded", "ads.com", "ADS.com", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(is_anchored_by_hostname(c.filter, c.host, c.wildcard), c.expected);
  }
}

TEST(HostOffset, FindsTheHostAfterUserInformation) {
  EXPECT_EQ(host_offset("https://a.com/x", "a.com"), 8u);
  EXPECT_EQ(host_offset("https://u:p@a.com/x", "a.com"), 12u);
  EXPECT_EQ(host_offset("https://a.com@b.com/", "b.com"), 14u);
  EXPECT_EQ(host_offset("https://b.com/?@a.com", "b.com"), 8u);
  // Both ways to fail give nullopt: another host stands at that place, or the text has no "://".
  EXPECT_EQ(host_offset("https://b.com/", "a.com"), std::nullopt);
  EXPECT_EQ(host_offset("no scheme", "a.com"), std::nullopt);
}

TEST(CheckPattern, PlainAndRegexPatterns) {
  struct Case {
    const char* label;
    const char* rule;
    const char* url;
    bool expected;
  };
  // The ^ also accepts the end of the URL, so ads*.js^ matches a.js with nothing behind it, but
  // not a.jsx. "/ads/1" is plain text because it does not end in a slash, while "/ads/" is the
  // expression ads and finds xadsx without any slash beside it.
  const Case cases[] = {
      {"substring", "/ads/1", "https://x.com/ads/1.js", true},
      {"substring absent", "/ads/1", "https://x.com/adsx/1.js", false},
      {"pattern lowered, text lowered", "/ADS/1", "https://x.com/Ads/1.js", true},
      {"slashes on both ends make a regex", "/ads/", "https://x.com/xadsx", true},
      {"left anchor", "|https://x.com/a", "https://x.com/ab", true},
      {"left anchor elsewhere", "|x.com/a", "https://x.com/ab", false},
      {"right anchor", ".js|", "https://x.com/a.js", true},
      {"right anchor not at the end", ".js|", "https://x.com/a.js?x", false},
      {"both anchors: equal", "|https://x.com/a|", "https://x.com/a", true},
      {"both anchors: longer text", "|https://x.com/a|", "https://x.com/ab", false},
      {"wildcard and separator", "ads*.js^", "https://x.com/ads/a.js?x=1", true},
      {"separator at the end", "ads*.js^", "https://x.com/ads/a.js", true},
      {"separator is not a letter", "ads*.js^", "https://x.com/ads/a.jsx", false},
      {"left-anchored wildcard", "|https://*.x.com/", "https://a.x.com/", true},
      {"complete regex", R"(/banner\d+\./)", "https://x.com/banner12.png", true},
      {"complete regex, no digits", R"(/banner\d+\./)", "https://x.com/banner.png", false},
      {"complete regex ignores case", "/BANNER/", "https://x.com/banner", true},
      {"match-case regex, same case", "/Banner/$match-case", "https://x.com/Banner", true},
      {"match-case regex, other case", "/Banner/$match-case", "https://x.com/banner", false},
      {"regex that does not compile matches nothing", "/a(b/", "https://x.com/a(b", false},
      {"empty complete regex matches everything", "//", "https://x.com/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(rule_matches(c.rule, c.url), c.expected);
  }
}

TEST(CheckPattern, HostAnchoredRules) {
  struct Case {
    const char* label;
    const char* rule;
    const char* url;
    bool expected;
  };
  // What follows the host in the rule has to match directly behind an occurrence of it. For
  // "||cdn.com/ads" on cdn.com.cdn.com/ads, the first occurrence is followed by a dot and fails,
  // and the one 8 characters later is followed by /ads and matches. A rule that ends in ^ right
  // after the host needs the request's host to end there, so "||ad.com^" refuses ad.com.evil.org
  // and "||ad.com" accepts it.
  const Case cases[] = {
      {"host itself", "||ad.com^", "https://ad.com/", true},
      {"subdomain", "||ad.com^", "https://x.ad.com/a", true},
      {"ends with the host without a dot", "||ad.com^", "https://bad.com/", false},
      {"host followed by further labels", "||ad.com^", "https://ad.com.evil.org/", false},
      {"second occurrence of the host", "||ad.com^", "https://bad.com.ad.com/", true},
      {"anchored inside, host ends elsewhere", "||ad.com^", "https://bad.com.ad.com.xad.com/", false},
      {"user information is not the host", "||ad.com^", "https://ad.com@evil.org/", false},
      {"path after the host", "||cdn.com/ads", "https://cdn.com/ads/x.js", true},
      {"path after a later occurrence", "||cdn.com/ads", "https://cdn.com.cdn.com/ads", true},
      {"path not right after the host", "||cdn.com/ads", "https://cdn.com/x/ads", false},
      {"path after the host in the query", "||cdn.com/ads", "https://x.org/?u=cdn.com/ads", false},
      {"separator and path", "||ad.com^x", "https://ad.com/x", true},
      {"a dot is no separator", "||ad.com^x", "https://ad.com.b.org/x", false},
      {"separator and path, later occurrence", "||ad.com^x", "https://ad.com.ad.com/x", true},
      {"wildcard after the host", "||ad*/banner", "https://ads.example.com/banner", true},
      {"wildcard, host not on a label start", "||ad*/banner", "https://bad.com/banner", false},
      {"no separator after the host", "||ad.com", "https://ad.com.evil.org/", true},
      {"right anchor with pattern", "||ad.com/x.js|", "https://ad.com/x.js", true},
      {"right anchor with pattern, more after", "||ad.com/x.js|", "https://ad.com/x.js?y", false},
      {"regex rest, later occurrence", "||ad.com/*.js^", "https://ad.com.ad.com/a.js", true},
      {"mixed-case host is lowered by the request", "||ad.com^", "https://AD.com/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(rule_matches(c.rule, c.url), c.expected);
  }
}

// A request put together by hand, whose host is not in its address.
Request request_with_foreign_host(std::string url, std::string host) {
  // Request::create takes no separate host, so this mismatch has to be set field by field. The url
  // must already be lowercase, because the same text is stored as lowercase_url and added to pairs
  // as lowered.
  Request request;
  request.url = url;
  request.raw_url = url;
  request.lowercase_url = url;
  request.hostname = host;
  request.hostname_hashes = request::hostname_hashes_from_labels(host);
  request.is_http = true;
  request.is_supported = true;
  request.request_type = RequestType::kScript;
  request.pairs.add(request.lowercase_url, /*lowered=*/true);
  request.pairs.add(request.hostname, /*lowered=*/false);
  utils::TokenBuffer buffer;
  utils::fast_tokenizer_no_regex(request.lowercase_url, {}, buffer);
  // Rules without a usable token are filed under key 0, so the request needs this token to reach
  // them.
  buffer.push(0);
  request.tokens.assign(buffer.begin(), buffer.end());
  return request;
}

// A request whose host is not in its address; every position derived from
// the host's length stays in the text.
TEST(CheckPattern, HostPositionsAreClampedToTheText) {
  // The URL has 9 characters and the host 29, so a host position plus the host's length lies far
  // beyond the text. The rules differ in what comes after the host: a separator with a later
  // wildcard, a plain path, and a wildcard at once.
  const char* rules[] = {"||a-very-long-host-name.example^x*y", "||a-very-long-host-name.example/x",
                         "||a-very-long-host-name.example*x"};
  const Request request = request_with_foreign_host("http://q/", "a-very-long-host-name.example");
  for (const char* line : rules) {
    SCOPED_TRACE(line);
    // Each rule gets a buffer of its own, so a match could come from no other rule.
    const auto context = testing::build_network_engine({line}, 5, {.optimize = false});
    Blocker blocker = Blocker::from_context(context);
    RegexManager manager;
    EXPECT_FALSE(blocker.get_list(NetworkListId::kFilters)
                     .check(request, Blocker::get_no_tags(), manager)
                     .has_value());
  }
}

}  // namespace
}  // namespace tirn
