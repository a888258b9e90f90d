/*
 * Tests the network engine from list text to verdict. The first tests build small engines and
 * check line counts, the serialised root, which rule list each rule lands in, and input with
 * arbitrary bytes. The larger part is metamorphic: a seeded Generator writes random rules and
 * requests, build turns rules into an engine, and verdicts reduces each answer to the fields that
 * must not depend on how a list is written. Engines from equivalent lists must then agree request
 * by request, so no expected answer is written by hand. The rules and requests draw on overlapping
 * pools of hosts, paths and parameters, otherwise few of them would meet.
 */
#include "engine/network_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "tests/engine/network_engine_support.h"

namespace tirn {
namespace {

// --- end to end ----------------------------------------------------------------

TEST(NetworkEngine, BuildsFromListTextsAndCountsLines) {
  FilterSet set;
  set.add_filter_list(
      "! Title: First\n"
      "! Homepage: https://lists.example/\n"
      "\n"
      "||ads.example^\n"
      "##.banner\n"
      "example.com##.ad\n"
      "||ads.example^$unknown-option\n"
      "! a comment\n");
  // A second list in another format shows that options and counts are kept per list.
  set.add_filter_list("0.0.0.0 hosts.example\n", ParseOptions{FilterFormat::kHosts});
  auto engine = NetworkEngine::from_filter_set(std::move(set));
  ASSERT_TRUE(engine.has_value());
  ASSERT_EQ(engine->counts().size(), 2u);
  EXPECT_EQ(engine->counts()[0].network, 1u);
  EXPECT_EQ(engine->counts()[0].cosmetic, 2u);
  // The eight lines split into one network rule, two cosmetic rules and five rejected lines: two
  // headers, the empty line, the comment and the rule with an unknown option.
  EXPECT_EQ(engine->counts()[0].rejected, 5u);
  EXPECT_EQ(engine->counts()[1].network, 1u);

  const fb::Engine* root = testing::NetworkEngineProbe::filter_data_context(*engine)->root();
  // Each list id has an entry in the buffer, even when no rule went to it, so an id can be used as
  // an index.
  ASSERT_EQ(root->network_rules()->size(), kNetworkListCount);
  ASSERT_EQ(root->source_info()->size(), 2u);
  EXPECT_EQ(root->source_info()->Get(0)->title()->str(), "First");
  EXPECT_EQ(root->source_info()->Get(0)->homepage()->str(), "https://lists.example/");
  EXPECT_EQ(root->source_info()->Get(0)->unsupported_count(), 5);

  EXPECT_TRUE(engine->check("https://ads.example/x.js", "https://news.example/", "script")->blocked());
  EXPECT_TRUE(engine->check("https://hosts.example/", "", "document")->blocked());
  EXPECT_FALSE(engine->check("https://news.example/", "", "document")->blocked());
  // The result of check is either an answer or an error; an address without a host gives the error
  // and no verdict.
  EXPECT_EQ(engine->check("no host here", "", "script").error(), RequestError::kNoHost);
}

// Rules go to the list their options name; a redirect rule also to the
// redirect list, a redirect-only rule to that list alone.
TEST(NetworkEngine, RoutesRulesToTheirLists) {
  struct Case {
    const char* rule;
    std::vector<NetworkListId> lists;
  };
  // With tag and redirect on one rule the redirect decides, and the rule does not go to the tagged
  // list. A badfilter rule is stored nowhere.
  const Case cases[] = {
      {"||a.example^", {NetworkListId::kFilters}},
      {"@@||a.example^", {NetworkListId::kExceptions}},
      {"||a.example^$important", {NetworkListId::kImportant}},
      {"||a.example^$redirect=x", {NetworkListId::kRedirects, NetworkListId::kFilters}},
      {"||a.example^$redirect-rule=x", {NetworkListId::kRedirects}},
      {"||a.example^$important,redirect=x", {NetworkListId::kImportant, NetworkListId::kRedirects}},
      {"@@||a.example^$redirect-rule=x", {NetworkListId::kExceptions, NetworkListId::kRedirects}},
      {"||a.example^$csp=script-src 'none'", {NetworkListId::kCsp}},
      {"||a.example^$removeparam=utm", {NetworkListId::kRemoveParam}},
      {"@@||a.example^$generichide", {NetworkListId::kGenericHide}},
      {"||a.example^$tag=t", {NetworkListId::kTagged}},
      {"||a.example^$tag=t,redirect=x", {NetworkListId::kRedirects, NetworkListId::kFilters}},
      {"||a.example^$badfilter", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    auto engine = testing::network_engine_from_lists({c.rule});
    ASSERT_TRUE(engine.has_value());
    std::vector<NetworkListId> filled;
    // Walks the ids in numeric order, so the lists of each case above must be written in that
    // order too: kRedirects stands before kFilters, for example.
    for (std::size_t number = 0; number < kNetworkListCount; ++number) {
      const auto id = static_cast<NetworkListId>(number);
      if (!engine->blocker().get_list(id).is_empty()) filled.push_back(id);
    }
    EXPECT_EQ(filled, c.lists);
  }
}

TEST(NetworkEngine, BadfilterCancelsAcrossLists) {
  // The two texts become two separate lists, so the cancelling line is not in the list that holds
  // its target. The rule for b.example shows that only the equal rule is lost.
  auto engine = testing::network_engine_from_lists({"||a.example^\n||b.example^\n", "||a.example^$badfilter\n"});
  ASSERT_TRUE(engine.has_value());
  EXPECT_FALSE(engine->check("https://a.example/", "", "script")->blocked());
  EXPECT_TRUE(engine->check("https://b.example/", "", "script")->blocked());
}

TEST(NetworkEngine, AnyBytesAreSafe) {
  std::string list = "||\xFF\xFE^\n/\xC3(\n||a.example^$domain=\xE2\x82\n";
  list += std::string(100000, '*') + "\n";
  // Starts and ends with a slash, so it is taken as a regular expression, one with 5000 groups
  // that are never closed.
  list += "/" + std::string(5000, '(') + "/\n";
  // The length 8 is given because the text has zero bytes; it counts the seven characters written
  // and the literal's own terminator.
  auto engine = testing::network_engine_from_lists({list, std::string("\0\0||x^\0", 8)});
  ASSERT_TRUE(engine.has_value());
  // A path of 1 MiB followed by a query of about 50000 empty parameters, to strain the matching
  // and the query handling.
  const std::string huge = "https://a.example/" + std::string(1 << 20, 'a') + "?x=1&" + std::string(50000, '&');
  (void)engine->check(huge, "\xFF\xFE://", "script");
  (void)engine->check("https://\xC3\xA9.example/\xFF", "", "\xFF");
  (void)engine->check_generic_hide("https://a.example/\xFF\x00");
}

// --- metamorphic checks --------------------------------------------------------

// A deterministic generator: std::mt19937's output is fixed by the
// standard, and picks use plain modulo, so every platform sees the same
// lists and requests.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  // Gives 0 to n - 1, so n must not be zero.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  // True for draws below percent: chance(3) accepts 0, 1 and 2 out of 100. Each call uses up one
  // number, so adding, removing or moving a call changes the picks after it.
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  // The array size is deduced, so a pool can grow without other edits. Entries have equal weight,
  // and a value listed twice is picked twice as often.
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<std::uint32_t>(N))];
  }
  // Lets std::shuffle draw from the same seeded sequence.
  std::mt19937& engine() { return random_; }

 private:
  std::mt19937 random_;
};

// The options and sources below reuse some of these names, so that domain and to options can apply
// to the generated requests.
constexpr const char* kHosts[] = {
    "ads.example",   "track.example", "cdn.example",    "news.example",  "shop.example",
    "video.example", "api.example",   "evil.example",   "img.example",   "stats.example",
    "friend.example", "ads.test",     "track.test",     "cdn.test",      "news.test",
    "shop.test",     "video.test",    "api.test",       "evil.test",     "img.test",
    "stats.test",    "ad.example",    "bad.example",    "adcdn.example", "metrics.example",
    "pix.example",   "beacon.test",   "tag.test",       "sync.test",     "media.test"};
constexpr const char* kSubdomains[] = {"", "", "www.", "a.", "static.", "ads."};
constexpr const char* kPaths[] = {"/",
                                  "/ad/banner.gif",
                                  "/ads/script.js",
                                  "/pixel.gif",
                                  "/track.js",
                                  "/lib.js",
                                  "/img/ad_300x250.png",
                                  "/collect",
                                  "/api/v1/events",
                                  "/video/ad.mp4",
                                  "/banner/top.jpg",
                                  "/x/ads.js",
                                  "/a-b-c/_x_.css",
                                  "/index.html",
                                  "/static/app.js",
                                  "/images/logo.png",
                                  "/data.json",
                                  "/fonts/a.woff2",
                                  "/style.css",
                                  "/watch/clip.mp4",
                                  "/search"};
// Includes an empty parameter, a parameter without a value and fragments, one of which looks like
// a query, for the rules that remove parameters.
constexpr const char* kQueries[] = {"",   "",     "?utm_source=a", "?utm_source=a&id=3", "?ref=x&utm_medium=y#f",
                                    "?id=1&&ref=2", "?gclid=1&x", "#frag?ref=1"};
constexpr const char* kSources[] = {"",
                                    "https://news.example/",
                                    "https://www.shop.example/p",
                                    "https://blog.test/",
                                    "https://video.example/watch",
                                    "https://friend.example/",
                                    "https://static.cdn.example/"};
constexpr const char* kTypes[] = {"document", "sub_frame", "script", "image", "stylesheet", "xmlhttprequest",
                                  "media",    "font",      "ping",   "websocket", "other"};
constexpr const char* kMethods[] = {"", "GET", "POST", "HEAD", "PUT"};
constexpr const char* kSchemes[] = {"https://", "https://", "http://", "wss://"};

// Pattern pieces: host-anchored, plain (some without any token, for the
// optimizer), anchored, wildcard and complete regular expressions.
// (A pattern that starts and ends with '/' is a regular expression, so the
// plain path pieces carry a letter after their last '/'.)
constexpr const char* kPlainPatterns[] = {"/ad/b", "/ads/s", "pixel.gif", "/track.js", "ad_300x250", "/banner/t",
                                          "/x/a",  "=a",     "=3",        "-b-",       "_x_",        "/v1/e",
                                          "=*&",  "/x/*.", "^id=",       "ads*.js^",  "/banner/*.jpg",
                                          "/ad/*^", ".gif|", ".js|", R"(=*\)", R"(-*\)"};
// Patterns that match nearly every address; rare, and always narrowed by
// a type and a domain option.
constexpr const char* kBroadPatterns[] = {"|https://", "|http://", "*", ""};
// Written as raw strings, so each backslash reaches the rule text as it stands.
constexpr const char* kRegexPatterns[] = {R"(/ad[s_]\w+\./)", R"(/\/track\.js/)", R"(/pixel\.gif$/)",
                                          R"(/^wss?:/)", R"(/[?&]id=\d/)"};
constexpr const char* kHostPaths[] = {"^", "^", "/ad", "/ads/", "/track", "/collect", "^*.gif", "/api/"};
constexpr const char* kTypeOptions[] = {"image", "script", "xmlhttprequest", "document", "subdocument",
                                        "media", "~image", "~script", "websocket", "stylesheet"};
constexpr const char* kPartyOptions[] = {"third-party", "~third-party", "first-party"};
constexpr const char* kDomainOptions[] = {"domain=news.example", "domain=news.example|~www.shop.example",
                                          "domain=~blog.test", "domain=shop.example|friend.example"};
// Positive domains only. An entry such as "domain=~blog.test" would still let a broad pattern
// apply on nearly every site.
constexpr const char* kNarrowDomainOptions[] = {"domain=news.example", "domain=shop.example|friend.example",
                                                "domain=video.example"};
// Positive types only, for the same reason: "~image" would leave a broad pattern with almost all
// requests.
constexpr const char* kNarrowTypeOptions[] = {"image", "script", "media", "subdocument", "font"};
constexpr const char* kToOptions[] = {"to=ads.example", "to=~cdn.example", "to=track.example|img.example"};
constexpr const char* kMethodOptions[] = {"method=post", "method=get|head", "method=~post"};
// Each resource name has one priority, so the choice never depends on the
// order of equal priorities.
constexpr const char* kRedirects[] = {"r1:1", "r2:2", "r3:3", "r4:4", "rz"};
// Each name occurs in at least one of kQueries, so every removeparam rule has something to remove.
constexpr const char* kParams[] = {"utm_source", "ref", "id", "gclid", "utm_medium"};

std::string generate_rule(Generator& g) {
  const bool exception = g.chance(12);
  std::string rule = exception ? "@@" : "";
  // An exception goes straight to the host-anchored form 60 times in 100. In all other cases two
  // of the four numbers give that form, one gives a plain pattern, and the last gives a plain
  // pattern or, 40 times in 100, a regular expression.
  switch (exception && g.chance(60) ? 0 : g.below(4)) {
    case 0:
    case 1:
      rule += std::string("||") + g.pick(kSubdomains) + g.pick(kHosts) + g.pick(kHostPaths);
      break;
    case 2:
      rule += g.pick(kPlainPatterns);
      break;
    default:
      rule += g.chance(60) ? g.pick(kPlainPatterns) : g.pick(kRegexPatterns);
      break;
  }
  std::vector<std::string> options;
  if (g.chance(3)) {
    // Replaces the pattern built above instead of extending it, and has to put the exception mark
    // back. The two narrowing options are added in the same step, so a broad pattern never goes
    // out without them.
    rule = (exception ? "@@" : "") + std::string(g.pick(kBroadPatterns));
    options.emplace_back(g.pick(kNarrowTypeOptions));
    options.emplace_back(g.pick(kNarrowDomainOptions));
  }
  if (g.chance(30)) {
    options.emplace_back(g.pick(kTypeOptions));
    // The second pick is independent and may repeat or contradict the first. That does no harm,
    // since the verdicts are compared with each other and not with a fixed answer.
    if (g.chance(30)) options.emplace_back(g.pick(kTypeOptions));
  }
  if (g.chance(20)) options.emplace_back(g.pick(kPartyOptions));
  if (g.chance(15)) options.emplace_back(g.pick(kDomainOptions));
  if (g.chance(8)) options.emplace_back(g.pick(kToOptions));
  if (g.chance(8)) options.emplace_back(g.pick(kMethodOptions));
  if (!exception && g.chance(4)) options.emplace_back("important");
  if (g.chance(2)) options.emplace_back("tag=t");
  // One draw chooses at most one modifier, and a band closed to a rule falls through to the next
  // test. A blocking rule gets removeparam for 8 to 15 and csp for 16 to 23. An exception gets
  // generichide for 8 to 21 and csp only for 22 and 23. From 24 up there is no modifier.
  const std::uint32_t modifier = g.below(100);
  if (modifier < 4) {
    options.emplace_back(std::string(exception ? "redirect-rule=" : "redirect=") + g.pick(kRedirects));
  } else if (modifier < 8) {
    options.emplace_back(std::string("redirect-rule=") + g.pick(kRedirects));
  } else if (modifier < 16 && !exception) {
    options.emplace_back(std::string("removeparam=") + g.pick(kParams));
  } else if (modifier < 22 && exception) {
    options.emplace_back("generichide");
  } else if (modifier < 24) {
    options.emplace_back("csp=script-src 'none'");
  }
  // The first option follows "$" and the others a comma, as in "$image,important". A rule without
  // options gets no "$".
  for (std::size_t i = 0; i < options.size(); ++i) rule += (i == 0 ? "$" : ",") + options[i];
  return rule;
}

std::vector<std::string> generate_rules(Generator& g, std::size_t count) {
  std::vector<std::string> rules;
  rules.reserve(count);
  for (std::size_t i = 0; i < count; ++i) rules.push_back(generate_rule(g));
  return rules;
}

struct Probe {
  std::string url;
  std::string source;
  std::string type;
  std::string method;
};

// Requests take the generator where the rules left it, so a change in how rules are drawn also
// changes the requests.
std::vector<Probe> generate_requests(Generator& g, std::size_t count) {
  std::vector<Probe> probes;
  probes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Probe probe;
    probe.url = std::string(g.pick(kSchemes)) + g.pick(kSubdomains) + g.pick(kHosts) + g.pick(kPaths) +
                g.pick(kQueries);
    probe.source = g.pick(kSources);
    probe.type = g.pick(kTypes);
    probe.method = g.pick(kMethods);
    probes.push_back(std::move(probe));
  }
  return probes;
}

// Holds the names used in kRedirects without their priorities ("r1:1" names r1), so that a
// matching redirect rule finds a resource to serve.
ResourceStorage redirect_resources() {
  InMemoryResourceStorage::ResourceMap map;
  for (const char* name : {"r1", "r2", "r3", "r4", "rz"}) {
    map.emplace(name, ResourceImpl{name, MimeType::kTextPlain, std::string(name), {}, {}});
  }
  return ResourceStorage(std::make_unique<InMemoryResourceStorage>(std::move(map),
                                                                   InMemoryResourceStorage::AliasMap{}));
}

NetworkEngine build(const std::vector<std::string>& rules, bool optimize) {
  std::string text;
  for (const std::string& rule : rules) text += rule + "\n";
  FilterSet set;
  set.add_filter_list(std::move(text));
  auto engine = NetworkEngine::from_filter_set(std::move(set), {.optimize = optimize}, redirect_resources());
  // The ASSERT macros need a function that returns void, and going on without an engine is
  // pointless, so a failed build ends the whole run.
  if (!engine) std::abort();
  return std::move(engine).value();
}

// What must not change between equivalent lists.
struct Verdict {
  // The matching rule and exception are kept only as present or absent. Several rules may match
  // one request, and which of them is reported is not compared.
  bool request_ok = false;
  bool blocked = false;
  bool filter = false;
  bool exception = false;
  bool important = false;
  std::optional<std::string> rewritten_url;
  std::optional<std::string> redirect;

  // The defaulted comparison takes in every field, so a new one is compared at once. It needs a
  // line in describe as well, or a difference would not show in the message.
  friend bool operator==(const Verdict&, const Verdict&) = default;
};

std::string describe(const Verdict& v) {
  std::ostringstream out;
  out << (v.request_ok ? "" : "no request ") << "blocked=" << v.blocked << " filter=" << v.filter
      << " exception=" << v.exception << " important=" << v.important
      << " rewritten=" << v.rewritten_url.value_or("-") << " redirect=" << v.redirect.value_or("-");
  return out.str();
}

std::vector<Verdict> verdicts(const NetworkEngine& engine, const std::vector<Probe>& probes) {
  std::vector<Verdict> out;
  out.reserve(probes.size());
  for (const Probe& probe : probes) {
    Verdict verdict;
    const auto result = engine.check(probe.url, probe.source, probe.type, probe.method);
    // A refused request keeps the default verdict with request_ok false. It still takes its place
    // in the result, because expect_same pairs verdicts and probes by position.
    if (result) {
      verdict.request_ok = true;
      verdict.blocked = result->blocked();
      verdict.filter = result->filter.has_value();
      verdict.exception = result->exception.has_value();
      verdict.important = result->important;
      verdict.rewritten_url = result->rewritten_url;
      verdict.redirect = result->redirect;
    }
    out.push_back(std::move(verdict));
  }
  return out;
}

// Compares two verdict lists and reports the first few differences.
void expect_same(const std::vector<Verdict>& expected, const std::vector<Verdict>& actual,
                 const std::vector<Probe>& probes) {
  // The loop indexes both vectors with one counter, so unequal sizes must stop here. ASSERT leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(expected.size(), actual.size());
  int reported = 0;
  std::size_t differences = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    ++differences;
    // Prints at most five differences in full. The count after the loop still covers all of them
    // and fails once with the total.
    if (reported++ < 5) {
      ADD_FAILURE() << probes[i].url << " from '" << probes[i].source << "' " << probes[i].type << " "
                    << probes[i].method << "\n  expected " << describe(expected[i]) << "\n  actual   "
                    << describe(actual[i]);
    }
  }
  EXPECT_EQ(differences, 0u);
}

struct Decided {
  std::size_t blocked = 0, excepted = 0, important = 0, rewritten = 0, redirected = 0;
};
// Adds each flag as 0 or 1. One verdict can count in several totals, so they need not add up to
// the number of requests.
Decided tally(const std::vector<Verdict>& verdicts) {
  Decided d;
  for (const Verdict& v : verdicts) {
    d.blocked += v.blocked;
    d.excepted += v.exception;
    d.important += v.important;
    d.rewritten += v.rewritten_url.has_value();
    d.redirected += v.redirect.has_value();
  }
  return d;
}

class MetamorphicTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(MetamorphicTest, VerdictsSurviveEquivalentLists) {
  Generator g(GetParam());
  // Rules and requests are drawn once, before anything else uses the generator, and every engine
  // below answers the same 3000 requests.
  const std::vector<std::string> rules = generate_rules(g, 400);
  const std::vector<Probe> probes = generate_requests(g, 3000);
  const std::vector<Verdict> reference = verdicts(build(rules, true), probes);

  // The generated lists must exercise every kind of answer, or the
  // comparisons below prove little.
  const Decided d = tally(reference);
  // These are lower limits for each seed. A change to the pools, percentages or order of draws
  // gives different lists and can push a total below its limit without any fault in the engine.
  EXPECT_GT(d.blocked, 100u);
  EXPECT_GT(d.excepted, 20u);
  EXPECT_GT(d.important, 10u);
  EXPECT_GT(d.rewritten, 10u);
  EXPECT_GT(d.redirected, 10u);

  {
    SCOPED_TRACE("optimizer off");
    // The same lines in the same order, so a difference here comes from the optimizer alone.
    expect_same(reference, verdicts(build(rules, false), probes), probes);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("lines shuffled, round " + std::to_string(round));
    // Each round starts from the original order. The copy matters, because rules is used again for
    // the badfilter comparison.
    std::vector<std::string> shuffled = rules;
    std::shuffle(shuffled.begin(), shuffled.end(), g.engine());
    expect_same(reference, verdicts(build(shuffled, true), probes), probes);
  }
  {
    SCOPED_TRACE("badfilter lines against the list without the rules they cancel");
    // Cancel about a fifth of the rules, by the identity badfilter uses:
    // every rule equal to a cancelled one goes, however it is written.
    std::vector<std::string> with_badfilter = rules;
    // Holds ids and not texts, so two spellings of the same rule count as one entry.
    std::unordered_set<std::uint64_t> cancelled;
    for (const std::string& rule : rules) {
      if (!g.chance(20)) continue;
      const auto parsed = NetworkFilter::parse(rule, false);
      // A line the parser refuses has no id, so it cannot be chosen for cancelling.
      if (!parsed) continue;
      cancelled.insert(parsed->get_id());
      with_badfilter.push_back(rule + (rule.find('$') == std::string::npos ? "$badfilter" : ",badfilter"));
    }
    // About 80 of the 400 rules are drawn; refused lines and repeated ids lower that number. Too
    // few would make the comparison say little.
    ASSERT_GT(cancelled.size(), 20u);
    std::vector<std::string> without;
    for (const std::string& rule : rules) {
      const auto parsed = NetworkFilter::parse(rule, false);
      // Goes by id, so copies of a cancelled rule that were not drawn themselves are left out too.
      // Lines that do not parse stay, as they do in the other list.
      if (parsed && cancelled.contains(parsed->get_id())) continue;
      without.push_back(rule);
    }
    // Mixes the added lines among the rules, so that they also stand before rules and not just at
    // the end.
    std::shuffle(with_badfilter.begin(), with_badfilter.end(), g.engine());
    // The first reference cannot serve here, because this list has fewer rules and gives different
    // verdicts.
    const std::vector<Verdict> cancelled_reference = verdicts(build(without, true), probes);
    expect_same(cancelled_reference, verdicts(build(with_badfilter, true), probes), probes);
    expect_same(cancelled_reference, verdicts(build(with_badfilter, false), probes), probes);
  }
}

// Runs the whole test once per seed. The test name carries the seed's position (/0, /1 or /2), not
// its value.
INSTANTIATE_TEST_SUITE_P(Seeds, MetamorphicTest, ::testing::Values(1u, 20261227u, 4242u));

}  // namespace
}  // namespace tirn
