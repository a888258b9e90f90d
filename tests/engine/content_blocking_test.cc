/*
 * Runs filter lists through the whole conversion to content-blocking rules and compares the
 * resulting JSON text byte for byte, so member order, escaping and rule order all count. A list
 * passes through convert(), which loads it into a new FilterSet, converts the set and serialises
 * the rules; block(), host_filter() and the local hide() build the expected text from fragments
 * that are already escaped. Refused lines are expected to yield an empty array, not an error. The
 * last tests look at the result object itself, at repeatability and at the closing rule that the
 * expected texts share.
 */
#include "engine/content_blocking.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lists.h"

namespace tirn {
namespace {

// Closing rule expected after network rules: it lifts earlier rules for first-party documents.
// Output with only cosmetic rules, or with no rules, does not carry it.
constexpr std::string_view kFinal =
    R"({"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":".*","resource-type":["document"],"load-type":["first-party"]}})";
constexpr std::string_view kHost = R"(^[^:]+:(//)?([^/]+\\.)?)";

// Builds a new FilterSet on each call because conversion empties the set's lists. The flag must be
// true, since a set made with false returns no result. "(failed)" is not JSON, so it cannot equal
// an expected text by accident.
std::string convert(std::string list) {
  FilterSet set(true);
  set.add_filter_list(std::move(list));
  std::optional<ContentBlockingConversion> result = set.into_content_blocking();
  if (!result) return "(failed)";
  return content_blocking::to_json_text(result->rules);
}

// Gives the complete array for one block rule plus the closing rule. Cases that expect several
// rules have to spell out the array themselves.
std::string block(std::string_view trigger_rest) {
  return "[{\"action\":{\"type\":\"block\"},\"trigger\":{" + std::string(trigger_rest) + "}}," +
         std::string(kFinal) + "]";
}

// Returns only the url-filter member, so callers can append further members that start with a
// comma. The argument must be escaped for both regex and JSON: a.com is passed as a\\.com, which a
// JSON parser reduces to a\.com.
std::string host_filter(std::string_view escaped_host_and_rest) {
  return "\"url-filter\":\"" + std::string(kHost) + std::string(escaped_host_and_rest) + "\"";
}

TEST(ContentBlocking, NetworkRulesGolden) {
  struct Case {
    const char* label;
    std::string list;
    std::string json;
  };
  // In patterns a final ^ disappears, an inner ^ becomes a literal character and * widens to .*,
  // so "/a^b*c^" turns into /a\\^b.*c in JSON text. A subdocument type without a party option
  // yields a second rule for third-party documents only; with third-party given, one rule holds
  // both types. Types come out in a fixed order, whatever order the list uses. The "\x01" "b"
  // literal is split because a hex escape would otherwise swallow the b.
  const Case cases[] = {
      {"plain host rule", "||ads.example.com^", block(host_filter(R"(ads\\.example\\.com)"))},
      {"host and path, final ^ dropped", "||a.com/ads^",
       block(host_filter(R"(a\\.com/ads)"))},
      {"host, path, right anchor", "||a.com/ads.js|", block(host_filter(R"(a\\.com/ads\\.js$)"))},
      {"host then wildcard", "||a.com*/ad/", block(host_filter(R"(a\\.com.*/ad/)"))},
      {"plain pattern: no scheme prefix", "/banner/ad.", block(R"("url-filter":"/banner/ad\\.")")},
      {"inner ^ escaped, wildcard widened", "/a^b*c^", block(R"("url-filter":"/a\\^b.*c")")},
      {"left anchor", "|https://a.com/x", block(R"("url-filter":"^https://a\\.com/x")")},
      {"special characters", "/a?b=(c)+[d]{e}\\x",
       block(R"("url-filter":"/a\\?b=\\(c\\)\\+\\[d\\]\\{e\\}\\\\x")")},
      {"third party only", "||a.com^$third-party",
       block(host_filter(R"(a\\.com)") + R"(,"load-type":["third-party"])")},
      {"first party only", "||a.com^$~third-party",
       block(host_filter(R"(a\\.com)") + R"(,"load-type":["first-party"])")},
      {"types in fixed order", "||a.com^$script,image,xmlhttprequest,font,stylesheet,media",
       block(host_filter(R"(a\\.com)") +
             R"(,"resource-type":["image","style-sheet","script","font","raw","media"])")},
      {"unconvertible types dropped", "||a.com^$script,ping",
       block(host_filter(R"(a\\.com)") + R"(,"resource-type":["script"])")},
      {"two plain domains, lowered and starred", "||a.com^$domain=X.com|y.org",
       block(host_filter(R"(a\\.com)") + R"(,"if-domain":["*x.com","*y.org"])")},
      {"negated domains", "||a.com^$domain=~x.com",
       block(host_filter(R"(a\\.com)") + R"(,"unless-domain":["*x.com"])")},
      {"non-ASCII domain in IDNA form", "||a.com^$domain=b\u00fccher.de",
       block(host_filter(R"(a\\.com)") + R"(,"if-domain":["*xn--bcher-kva.de"])")},
      {"empty domain piece left out", "||a.com^$domain=x.com|",
       block(host_filter(R"(a\\.com)") + R"(,"if-domain":["*x.com"])")},
      {"regex domain beside a plain one", "||a.com^$domain=/x/|y.com",
       block(host_filter(R"(a\\.com)") + R"(,"if-domain":["*y.com"])")},
      {"document split", "||a.com^$script,subdocument",
       "[{\"action\":{\"type\":\"block\"},\"trigger\":{" + host_filter(R"(a\\.com)") +
           R"(,"resource-type":["script"]}},)" + "{\"action\":{\"type\":\"block\"},\"trigger\":{" +
           host_filter(R"(a\\.com)") +
           R"(,"resource-type":["document"],"load-type":["third-party"]}},)" + std::string(kFinal) +
           "]"},
      {"no split with a party restriction", "||a.com^$script,subdocument,third-party",
       block(host_filter(R"(a\\.com)") +
             R"(,"resource-type":["document","script"],"load-type":["third-party"])")},
      {"exception goes after blocks",
       "@@||a.com/ok^\n||b.com^",
       "[{\"action\":{\"type\":\"block\"},\"trigger\":{" + host_filter(R"(b\\.com)") + "}}," +
           "{\"action\":{\"type\":\"ignore-previous-rules\"},\"trigger\":{" +
           host_filter(R"(a\\.com/ok)") + "}}," + std::string(kFinal) + "]"},
      {"badfilter cancels and vanishes", "||a.com^\n||a.com^$badfilter", "[]"},
      {"control character escaped", "/a\x01" "b", block(R"("url-filter":"/a\u0001b")")},
  };
  for (const Case& c : cases) {
    // Adds the label and the list to a failure message, since all cases share one assertion.
    SCOPED_TRACE(std::string(c.label) + ": " + c.list);
    EXPECT_EQ(convert(c.list), c.json);
  }
}

TEST(ContentBlocking, RefusedNetworkRules) {
  // Each line stands alone, so even the closing rule must be missing. Several entries contrast
  // with accepted ones above: ping is dropped beside script, but a rule left with no convertible
  // type is refused, as it would otherwise apply to every type. Likewise a regex domain is skipped
  // beside a plain one, yet refused when it is the only restriction. Non-ASCII text is converted
  // in a domain option but refused in a pattern.
  const char* refused[] = {
      "||a.com^$redirect=noop.js",
      "||a.com^$redirect-rule=noop.js",
      "@@||a.com^$generichide",
      "||a.com^$csp=script-src 'none'",
      "/ads[0-9]/",
      "||a.com^$removeparam=utm",
      "||a.com^$to=b.com",
      "||a.com^$domain=x.com|~y.com",
      "||a.com^$domain=/x/",
      "||a.com^$object",
      "||a.com^$ping,other,websocket",
      "||a.com^$document",
      "@@||a.com^$document",
      "^$image",
      "||b\u00fccher.de/\u00e9^",
      "/\u00e9/ad",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    EXPECT_EQ(convert(line), "[]");
  }
}

// A "||" rule without a host gives no content rule (it would block every
// request); "/-foo$/", now read as an expression, is left out as every
// complete expression is.
TEST(ContentBlocking, EmptyHostRulesAndExpressionEndingInDollar) {
  for (const char* line : {"||", "||^", "||*", "||$script", "@@||^"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(convert(line), "[]");
  }
  // Comparing with the valid rule converted alone shows that the refused line leaves no trace in
  // its neighbour's output.
  EXPECT_EQ(convert("||^\n||a.com^"), convert("||a.com^"));
  EXPECT_EQ(convert("/-foo$/"), "[]");
  EXPECT_EQ(convert("/-foo$/\n||a.com^"), convert("||a.com^"));
}

TEST(ContentBlocking, CosmeticRulesGolden) {
  struct Case {
    const char* label;
    std::string list;
    std::string json;
  };
  // Builds a single rule object without brackets or closing rule, so cases can join several. The
  // url-filter matches every address, which leaves the domain members as the only limit. A
  // non-empty trigger_rest must begin with a comma.
  const auto hide = [](std::string_view selector, std::string_view trigger_rest) {
    return "{\"action\":{\"type\":\"css-display-none\",\"selector\":\"" + std::string(selector) +
           "\"},\"trigger\":{\"url-filter\":\".*\"" + std::string(trigger_rest) + "}}";
  };
  // Exceptions emit no rule of their own; they change hiding rules with the same selector,
  // wherever they stand in the list. With "a.com,x.a.com,b.com##.ad" and an exception for a.com,
  // both a.com and its subdomain go and *b.com remains. The reverse does not work: *a.com also
  // covers sub.a.com, so an exception for sub.a.com leaves the rule unchanged. On a generic or
  // excluding rule the excepted host joins unless-domain, after hosts already there.
  const Case cases[] = {
      {"generic", "##.ad", "[" + hide(".ad", "") + "]"},
      {"host gets the subdomain star", "youtube.com##.x",
       "[" + hide(".x", R"(,"if-domain":["*youtube.com"])") + "]"},
      {"upper-case and non-ASCII hosts converted", "A.com,b\u00fccher.de##.x",
       "[" + hide(".x", R"(,"if-domain":["*a.com","*xn--bcher-kva.de"])") + "]"},
      {"negated host", "~a.com##.ad", "[" + hide(".ad", R"(,"unless-domain":["*a.com"])") + "]"},
      {"entity with a negated host", "a.*,~b.com##.ad",
       "[" + hide(".ad", R"(,"unless-domain":["*b.com"])") + "]"},
      {"selector escaped", "##a[href=\"x\"]", "[" + hide(R"(a[href=\"x\"])", "") + "]"},
      {"exception alone emits nothing", "a.com#@#.ad", "[]"},
      {"exception narrows the generic rule", "##.ad\na.com#@#.ad",
       "[" + hide(".ad", R"(,"unless-domain":["*a.com"])") + "]"},
      {"exception narrows an excluding rule, before or after it", "b.com#@#.ad\n~c.com##.ad",
       "[" + hide(".ad", R"(,"unless-domain":["*c.com","*b.com"])") + "]"},
      {"exception removes covered hosts", "a.com,x.a.com,b.com##.ad\na.com#@#.ad",
       "[" + hide(".ad", R"(,"if-domain":["*b.com"])") + "]"},
      {"exception covering every host drops the rule", "x.a.com##.ad\na.com#@#.ad", "[]"},
      {"exception inside a listed host cannot be expressed: the host stays",
       "a.com##.ad\nsub.a.com#@#.ad", "[" + hide(".ad", R"(,"if-domain":["*a.com"])") + "]"},
      {"exception for another selector changes nothing", "##.ad\na.com#@#.other",
       "[" + hide(".ad", "") + "]"},
      {"cosmetic rules follow network blocks, exceptions last",
       "##.ad\n@@||a.com^\n||b.com^",
       "[{\"action\":{\"type\":\"block\"},\"trigger\":{" + host_filter(R"(b\\.com)") + "}}," +
           hide(".ad", "") + ",{\"action\":{\"type\":\"ignore-previous-rules\"},\"trigger\":{" +
           host_filter(R"(a\\.com)") + "}}," + std::string(kFinal) + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ": " + c.list);
    EXPECT_EQ(convert(c.list), c.json);
  }
}

TEST(ContentBlocking, RefusedCosmeticRules) {
  // Script injection, custom styles and element removal have no counterpart in a rule that only
  // hides. Mixing included and excluded hosts is refused here just as it is for network domains.
  const char* refused[] = {
      "a.com##+js(noop)", "a.com##.ad:style(color: red)", "a.com##.ad:remove()",
      "a.com##.ad:remove-attr(x)", "a.*##.ad", "/re/,a.*##.ad", "a.com,~b.com##.ad",
      "a.com##.\u00e9", "a.com##.ad {color: red}",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    EXPECT_EQ(convert(line), "[]");
  }
}

TEST(ContentBlocking, SetLevelBehaviour) {
  FilterSet no_debug(false);
  no_debug.add_filter_list("||a.com^");
  // A set created with false gives no result at all, which differs from the successful but empty
  // conversion of an empty list below.
  EXPECT_EQ(no_debug.into_content_blocking(), std::nullopt);

  EXPECT_EQ(convert(""), "[]");
  EXPECT_EQ(convert("! only a comment\n"), "[]");

  // A badfilter in one list cancels the rule of another list.
  FilterSet set(true);
  set.add_filter_list("||a.com^\n||keep.com^\n##.ad");
  set.add_filter_list("||a.com^$badfilter\n");
  auto result = set.into_content_blocking();
  // Must stop the test on failure, because the lines below dereference the optional.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->network_rules_converted, 1u);
  // Holds the source lines of the converted rules, so both the cancelled rule and the badfilter
  // line that cancelled it are absent.
  EXPECT_EQ(result->converted_rule_texts, (std::vector<std::string>{"||keep.com^", "##.ad"}));
  // One block rule, one hiding rule and the closing rule, which the network count above does not
  // include. Fatal on mismatch, as rules[0] is read next.
  ASSERT_EQ(result->rules.size(), 3u);
  // Single backslashes here, because the field holds the plain regex and JSON escaping happens
  // only in to_json_text().
  EXPECT_EQ(result->rules[0].trigger.url_filter, R"(^[^:]+:(//)?([^/]+\.)?keep\.com)");
  // Conversion uses up the set's lists, so a set must be filled again before another conversion.
  EXPECT_TRUE(set.lists.empty());
}

TEST(ContentBlocking, SameBytesOnEveryConversion) {
  // Mixes many types, a document split, domain exclusions and both kinds of exception, so that an
  // unstable order in any of them would change the text.
  const std::string list =
      "||a.com^$script,image,font,media,xmlhttprequest,stylesheet,subdocument\n"
      "##.ad\n~b.com##.x\nb.com#@#.ad\n@@||c.com^$image\n";
  const std::string first = convert(list);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(convert(list), first);
}

TEST(ContentBlocking, FinalRuleText) {
  // Ties the constant used in the expected texts to the library's own rule; if the two drift
  // apart, this failure points to the cause of the many others.
  EXPECT_EQ(content_blocking::to_json_text({content_blocking::ignore_previous_fp_documents()}),
            "[" + std::string(kFinal) + "]");
  EXPECT_EQ(content_blocking::to_json_text({}), "[]");
}

}  // namespace
}  // namespace tirn
