#include "engine/engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"

namespace tirn {
namespace {

using Set = std::set<std::string>;

Set sorted(const std::unordered_set<std::string>& texts) { return Set(texts.begin(), texts.end()); }

struct EngineOptions {
  bool debug = false;
  bool optimize = true;
};

Engine build(std::vector<std::string> texts, EngineOptions options = {}) {
  FilterSet set(options.debug);
  for (std::string& text : texts) set.add_filter_list(std::move(text));
  auto engine = Engine::new_with_filter_set_internal(std::move(set), options.optimize);
  EXPECT_TRUE(engine.has_value());
  return std::move(engine).value();
}

BlockerResult check(const Engine& engine, std::string_view url, std::string_view source = "https://site.org/",
                    std::string_view type = "script") {
  auto request = Request::create(url, source, type, "get");
  EXPECT_TRUE(request.has_value()) << url;
  return engine.check_network_request(*request);
}

bool blocked(const Engine& engine, std::string_view url, std::string_view type = "script") {
  return check(engine, url, "https://site.org/", type).blocked();
}

const fb::SourceInfo& source_info(const Engine& engine, std::size_t list) {
  return *engine.filter_data_context()->root()->source_info()->Get(static_cast<flatbuffers::uoffset_t>(list));
}

TEST(Engine, BadfilterInOneListCancelsTheRuleInAnother) {
  const std::string rules = "||ads.example.com^\n||track.example.com^$image\n";
  struct Case {
    const char* label;
    std::vector<std::string> lists;
    bool ads_blocked;
    bool track_image_blocked;
  };
  const Case cases[] = {
      {"no badfilter", {rules}, true, true},
      {"badfilter in a later list", {rules, "||ads.example.com^$badfilter\n"}, false, true},
      {"badfilter in an earlier list", {"||ads.example.com^$badfilter\n", rules}, false, true},
      {"badfilter on a later line of the same list", {rules + "||ads.example.com^$badfilter\n"}, false, true},
      // Only the rule with the same options is cancelled.
      {"badfilter with other options", {rules, "||ads.example.com^$script,badfilter\n"}, true, true},
      {"badfilter of the typed rule", {rules, "||track.example.com^$image,badfilter\n"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const bool optimize : {true, false}) {
      const Engine engine = build(c.lists, {.optimize = optimize});
      EXPECT_EQ(blocked(engine, "https://ads.example.com/x.js"), c.ads_blocked);
      EXPECT_EQ(blocked(engine, "https://track.example.com/p.gif", "image"), c.track_image_blocked);
    }
  }
  // The cancelling line counts as a network rule of its own list.
  const Engine engine = build({rules, "||ads.example.com^$badfilter\n"});
  EXPECT_EQ(source_info(engine, 1).network_filter_count(), 1);
}

TEST(Engine, NetworkDecisionsEndToEnd) {
  const Engine engine = build({
      "||ads.example.com^\n"
      "@@||ads.example.com/allowed/*\n"
      "||forced.example.com^$important\n"
      "@@||forced.example.com^\n"
      "/banner/*$image\n"
      "||tracker.net^$third-party\n"
      "||cdn.example.org/x.js$redirect=noop.js\n"
      "||cdn.example.org/only-redirect.js$redirect-rule=noop.js\n"
      "||example.com/page?*$removeparam=utm\n",
  });
  const BlockerResult plain = check(engine, "https://ads.example.com/a.js");
  EXPECT_TRUE(plain.filter.has_value());
  EXPECT_FALSE(plain.exception.has_value());

  const BlockerResult excepted = check(engine, "https://ads.example.com/allowed/a.js");
  EXPECT_TRUE(excepted.filter.has_value());
  EXPECT_TRUE(excepted.exception.has_value());
  EXPECT_FALSE(excepted.blocked());

  const BlockerResult important = check(engine, "https://forced.example.com/a.js");
  EXPECT_TRUE(important.important);
  EXPECT_FALSE(important.exception.has_value());
  EXPECT_TRUE(important.blocked());

  EXPECT_TRUE(blocked(engine, "https://img.site.org/banner/1.png", "image"));
  EXPECT_FALSE(blocked(engine, "https://img.site.org/banner/1.png", "script"));
  // Third party only: the same host as the page is first party.
  EXPECT_TRUE(blocked(engine, "https://tracker.net/t.js"));
  EXPECT_FALSE(check(engine, "https://tracker.net/t.js", "https://www.tracker.net/").blocked());

  // A redirect rule blocks too; a redirect-rule only redirects. The store
  // is empty, so no redirect is ever served.
  const BlockerResult redirect = check(engine, "https://cdn.example.org/x.js");
  EXPECT_TRUE(redirect.blocked());
  EXPECT_FALSE(redirect.redirect.has_value());
  EXPECT_FALSE(check(engine, "https://cdn.example.org/only-redirect.js").filter.has_value());

  const BlockerResult rewritten = check(engine, "https://example.com/page?a=1&utm=2#top", "https://example.com/",
                                        "document");
  EXPECT_EQ(rewritten.rewritten_url, "https://example.com/page?a=1#top");

  EXPECT_FALSE(blocked(engine, "https://unrelated.org/a.js"));
  // Schemes the blocker does not handle get the empty answer.
  EXPECT_EQ(check(engine, "ftp://ads.example.com/a.js"), BlockerResult{});
}

// "/-foo$/" is the expression "-foo$"; a "||" rule without a host blocks
// nothing (it is refused, not read as "every address").
TEST(Engine, ExpressionEndingInDollarAndEmptyHostRules) {
  const Engine engine = build({"/-foo$/\n||\n||^\n||*\n||$script\n"});
  EXPECT_TRUE(blocked(engine, "https://a.com/x-foo"));
  EXPECT_FALSE(blocked(engine, "https://a.com/x-foo/bar"));
  for (const char* url : {"https://a.com/y.js", "https://b.org/", "https://c.net/x?y"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(blocked(engine, url));
    EXPECT_FALSE(blocked(engine, url, "image"));
  }
}

TEST(Engine, CosmeticResourcesOfAPage) {
  const Engine engine = build({
      "##.generic-ad\n"
      "##div.generic-ad\n"
      "example.com##.site-ad\n"
      "example.com#@#div.generic-ad\n"
      "b\xC3\xBC" "cher.de##.idn-ad\n"
      "quiet.org##.quiet-ad\n"
      "@@||quiet.org^$generichide\n"
      "example.com##.box:style(color: red)\n"
      "example.com##+js(noop)\n",
  });
  const UrlSpecificResources page = engine.url_cosmetic_resources("https://www.example.com/a?b#c");
  EXPECT_EQ(sorted(page.hide_selectors), (Set{".site-ad"}));
  EXPECT_EQ(sorted(page.exceptions), (Set{"div.generic-ad"}));
  EXPECT_EQ(sorted(page.procedural_actions),
            (Set{R"({"selector":[{"type":"css-selector","arg":".box"}],"action":{"type":"style","arg":"color: red"}})"}));
  EXPECT_FALSE(page.generichide);
  // The script rule names no resource of the (empty) store.
  EXPECT_EQ(page.injected_script, "");

  // The page host is lowered, and a non-ASCII host is in its ASCII form.
  EXPECT_EQ(sorted(engine.url_cosmetic_resources("https://WWW.Example.COM/").hide_selectors),
            (Set{".site-ad"}));
  EXPECT_EQ(sorted(engine.url_cosmetic_resources("https://b\xC3\xBC" "cher.de/").hide_selectors),
            (Set{".idn-ad", "div.generic-ad"}));
  EXPECT_EQ(sorted(engine.url_cosmetic_resources("https://xn--bcher-kva.de/").hide_selectors),
            (Set{".idn-ad", "div.generic-ad"}));

  // A generichide exception leaves out the generic selectors.
  const UrlSpecificResources quiet = engine.url_cosmetic_resources("https://quiet.org/");
  EXPECT_TRUE(quiet.generichide);
  EXPECT_EQ(sorted(quiet.hide_selectors), (Set{".quiet-ad"}));

  EXPECT_EQ(sorted(engine.url_cosmetic_resources("http://192.168.1.1:8080/").hide_selectors),
            (Set{"div.generic-ad"}));

  // Addresses that give no request get the empty answer.
  for (const char* url : {"", "not an address", "data:text/html,hi", "about:blank", "https://", "\xFF\xFE"}) {
    SCOPED_TRACE(url);
    const UrlSpecificResources empty = engine.url_cosmetic_resources(url);
    EXPECT_TRUE(empty.hide_selectors.empty());
    EXPECT_TRUE(empty.exceptions.empty());
    EXPECT_FALSE(empty.generichide);
  }
}

TEST(Engine, PageAddressesOfOddHosts) {
  const Engine engine = build({
      "##div.generic-ad\n"
      "intranet##.one-label\n"
      "example.com##.site\n"
      "example.com.##.with-dot\n"
      "10.0.0.1##.ip\n"
      "xn--bcher-kva.de##.idn\n",
  });
  struct Case {
    const char* url;
    Set hide;
  };
  const Case cases[] = {
      {"http://intranet/", {".one-label", "div.generic-ad"}},
      {"http://INTRANET:8080/x", {".one-label", "div.generic-ad"}},
      {"https://example.com./", {".with-dot", "div.generic-ad"}},
      {"http://10.0.0.1/", {".ip", "div.generic-ad"}},
      {"http://[::1]:8080/", {"div.generic-ad"}},
      {"https://B\xC3\x9C" "CHER.de/", {".idn", "div.generic-ad"}},
      {"https://user:pass@www.example.com:443/a", {".site", "div.generic-ad"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(sorted(engine.url_cosmetic_resources(c.url).hide_selectors), c.hide);
  }
}

TEST(Engine, SourceRecordsCountEveryLine) {
  const std::string first =
      "! Title: First list\n"
      "! Homepage: https://first.example/\n"
      "\n"
      "||a.com^\n"
      "##.ad\n"
      "! a comment\n"
      "a\n"
      "||b.com^$unknown-option\n"
      "example.com#@#\n";
  const std::string second = "||c.com^\n";
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "release");
    const Engine engine = build({first, second}, {.debug = debug});
    ASSERT_EQ(engine.filter_data_context()->root()->source_info()->size(), 2u);
    const fb::SourceInfo& one = source_info(engine, 0);
    ASSERT_NE(one.title(), nullptr);
    EXPECT_EQ(one.title()->str(), "First list");
    ASSERT_NE(one.homepage(), nullptr);
    EXPECT_EQ(one.homepage()->str(), "https://first.example/");
    EXPECT_EQ(one.network_filter_count(), 1);
    EXPECT_EQ(one.cosmetic_filter_count(), 1);
    EXPECT_EQ(one.unsupported_count(), 7);
    if (debug) {
      ASSERT_NE(one.unsupported_lines(), nullptr);
      std::vector<std::string> lines;
      for (const flatbuffers::String* line : *one.unsupported_lines()) lines.push_back(line->str());
      EXPECT_EQ(lines, (std::vector<std::string>{"! Title: First list", "! Homepage: https://first.example/", "",
                                                 "! a comment", "a", "||b.com^$unknown-option",
                                                 "example.com#@#"}));
    } else {
      EXPECT_EQ(one.unsupported_lines(), nullptr);
    }
    const fb::SourceInfo& two = source_info(engine, 1);
    EXPECT_EQ(two.title(), nullptr);
    EXPECT_EQ(two.network_filter_count(), 1);
    EXPECT_EQ(two.unsupported_count(), 0);

    // Debug builds tell which list and line a rule came from.
    const BlockerResult result = check(engine, "https://c.com/x.js");
    ASSERT_TRUE(result.filter.has_value());
    if (debug) {
      EXPECT_EQ(result.filter->raw_line, "||c.com^");
      EXPECT_EQ(result.filter->location, (std::pair<std::uint32_t, std::uint32_t>{1, 0}));
    } else {
      EXPECT_EQ(*result.filter, RuleDebugInfo{});
    }
  }
}

TEST(Engine, ListOptionsChooseTheRules) {
  FilterSet set;
  const std::string mixed = "||net-only.com^\nnet-only.com##.cosmetic\n";
  set.add_filter_list(mixed, {FilterFormat::kStandard, RuleTypes::kNetworkOnly, {}});
  set.add_filter_list("||cosmetic-only.com^\ncosmetic-only.com##.cosmetic\n",
                      {FilterFormat::kStandard, RuleTypes::kCosmeticOnly, {}});
  set.add_filter_list("# hosts\n0.0.0.0 hosts-entry.com\nlocalhost\nhosts-alone.com # note\n",
                      {FilterFormat::kHosts, RuleTypes::kAll, {}});
  auto built = Engine::new_with_filter_set(std::move(set));
  ASSERT_TRUE(built.has_value());
  const Engine& engine = *built;
  EXPECT_TRUE(blocked(engine, "https://net-only.com/a.js"));
  EXPECT_TRUE(engine.url_cosmetic_resources("https://net-only.com/").hide_selectors.empty());
  EXPECT_FALSE(blocked(engine, "https://cosmetic-only.com/a.js"));
  EXPECT_EQ(sorted(engine.url_cosmetic_resources("https://cosmetic-only.com/").hide_selectors),
            (Set{".cosmetic"}));
  EXPECT_TRUE(blocked(engine, "https://hosts-entry.com/a.js"));
  EXPECT_TRUE(blocked(engine, "https://sub.hosts-alone.com/a.js"));
  EXPECT_EQ(source_info(engine, 0).unsupported_count(), 1);
  EXPECT_EQ(source_info(engine, 1).unsupported_count(), 1);
  EXPECT_EQ(source_info(engine, 2).network_filter_count(), 2);
  EXPECT_EQ(source_info(engine, 2).unsupported_count(), 2);
}

TEST(Engine, LinesTrimmedOfUnicodeWhiteSpace) {
  // U+000B, U+0085, U+00A0 and U+3000 around rules are white space; the
  // line still gives its rule.
  const Engine engine = build({"\v||vt.example^\xC2\x85\n"
                               "\xC2\xA0" "example.com##.nbsp\xE3\x80\x80\r\n"
                               "\xC2\x85\n"});
  EXPECT_TRUE(blocked(engine, "https://vt.example/a.js"));
  EXPECT_EQ(sorted(engine.url_cosmetic_resources("https://example.com/").hide_selectors), (Set{".nbsp"}));
  EXPECT_EQ(source_info(engine, 0).unsupported_count(), 1);
}

TEST(Engine, EmptySetsAndLists) {
  const Engine none = build({});
  const fb::Engine* root = none.filter_data_context()->root();
  EXPECT_EQ(root->network_rules()->size(), 8u);
  EXPECT_EQ(root->source_info()->size(), 0u);
  EXPECT_FALSE(blocked(none, "https://a.com/x.js"));
  EXPECT_TRUE(none.url_cosmetic_resources("https://a.com/").hide_selectors.empty());

  const Engine empty = build({""});
  EXPECT_EQ(empty.filter_data_context()->root()->source_info()->size(), 1u);
  EXPECT_FALSE(empty.filter_data_context()->root()->debug());
  EXPECT_TRUE(build({""}, {.debug = true}).filter_data_context()->root()->debug());
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(Engine, BuiltInListClassification) {
  const std::string text = read_file(std::string(TIRN_SOURCE_DIR) + "/core/builtin_filter_list.txt");
  ASSERT_FALSE(text.empty());
  const Engine engine = build({text});
  const fb::SourceInfo& info = source_info(engine, 0);
  ASSERT_NE(info.title(), nullptr);
  EXPECT_EQ(info.title()->str(), "Tirn Built-in Filters");
  EXPECT_EQ(info.homepage(), nullptr);
  EXPECT_EQ(info.network_filter_count(), 4516);
  EXPECT_EQ(info.cosmetic_filter_count(), 54);
  EXPECT_EQ(info.unsupported_count(), 6);
  EXPECT_TRUE(blocked(engine, "https://doubleclick.net/ad.js"));
}

TEST(Engine, BuildsFromEasyListAndEasyPrivacy) {
  const std::string dir = "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/";
  std::string easylist = read_file(dir + "easylist.txt");
  std::string easyprivacy = read_file(dir + "easyprivacy.txt");
  if (easylist.empty() || easyprivacy.empty()) GTEST_SKIP() << "webext-ublock-origin-chromium is not installed";
  const std::size_t total_lines = lists::split_lines(easylist).size() + lists::split_lines(easyprivacy).size();

  FilterSet set;
  set.add_filter_list(std::move(easylist));
  set.add_filter_list(std::move(easyprivacy));
  auto built = Engine::new_with_filter_set(std::move(set));
  ASSERT_TRUE(built.has_value());
  const Engine& engine = *built;

  const fb::Engine* root = engine.filter_data_context()->root();
  ASSERT_EQ(root->source_info()->size(), 2u);
  std::size_t counted = 0;
  for (const fb::SourceInfo* info : *root->source_info()) {
    counted += static_cast<std::size_t>(info->network_filter_count() + info->cosmetic_filter_count() +
                                        info->unsupported_count());
    EXPECT_GT(info->network_filter_count(), 1000);
    ASSERT_NE(info->title(), nullptr);
  }
  EXPECT_EQ(counted, total_lines);
  EXPECT_GT(source_info(engine, 0).cosmetic_filter_count(), 10000);

  // Well-known advertising and tracking hosts are blocked, ordinary pages
  // are not, and pages get generic hiding selectors.
  EXPECT_TRUE(blocked(engine, "https://securepubads.g.doubleclick.net/tag/js/gpt.js"));
  EXPECT_TRUE(blocked(engine, "https://www.google-analytics.com/analytics.js"));
  EXPECT_FALSE(blocked(engine, "https://site.org/app.js"));
  const UrlSpecificResources page = engine.url_cosmetic_resources("https://news.example.org/");
  EXPECT_GT(page.hide_selectors.size(), 100u);
}

}  // namespace
}  // namespace tirn
