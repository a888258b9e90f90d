/*
 * Checks how a network engine decides on a request: which blocking, exception, redirect and
 * parameter-removing rules take effect, and which of them wins. Small rule lists are turned into
 * engines, requests go in through check or directly through the blocker, and the result's fields
 * are compared with expected texts. Redirect priorities and query strings are also tested on their
 * own. Other tests move a fake clock to drive the cache of compiled regular expressions, or let
 * checks overlap, since a blocker handles one check at a time and refuses others as busy.
 */
#include "engine/blocker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/network_engine.h"
#include "engine/request.h"
#include "engine/resources/resource_storage.h"
#include "tests/engine/network_engine_support.h"
#include "tests/engine/regex_manager_support.h"

namespace tirn {
namespace {

using testing::RegexManagerProbe;

using namespace std::chrono_literals;
using blocker::join_query;
using blocker::parse_redirect_priority;
using blocker::split_query;

// One list covering every kind of decision.
constexpr std::string_view kFixtureList = R"(! Title: Decision fixture
||ads.example^
@@||ads.example^$domain=trusted.example
||tracker.example^$important
@@||tracker.example^
/pixel.gif$image,third-party
@@/pixel.gif$image,domain=friend.example
/banner/*$image,domain=news.example|~sport.news.example
||video.example^$media,redirect=noop.mp4
||cdn.example/lib.js$script,redirect-rule=noop.js
@@||cdn.example/lib.js$script,redirect-rule=noop.js
||cdn.example/tag.js$script,redirect-rule=noop.js:5
||cdn.example/tag.js$script,redirect-rule=noop.txt:10
$removeparam=utm_source
||shop.example^$removeparam=ref
@@||site.example^$generichide
||api.example/collect$method=post
/ads.js$script,to=evil.example
|http://insecure.example/
||first.example/track$first-party
)";

// Holds the three resources that the fixture's redirects name. A redirect whose resource is
// missing here would leave the result's redirect unset, so a new name in kFixtureList needs an
// entry as well.
ResourceStorage fixture_resources() {
  InMemoryResourceStorage::ResourceMap map;
  const auto add = [&map](std::string name, MimeType type, std::string content) {
    map.emplace(name, ResourceImpl{name, type, std::move(content), {}, {}});
  };
  add("noop.mp4", MimeType::kVideoMp4, "mp4");
  add("noop.js", MimeType::kApplicationJavascript, "(function(){})();");
  add("noop.txt", MimeType::kTextPlain, "");
  return ResourceStorage(std::make_unique<InMemoryResourceStorage>(std::move(map),
                                                                   InMemoryResourceStorage::AliasMap{}));
}

// Builds with FilterSet(true), so that results carry the raw rule lines the tests compare. ASSERT
// macros cannot be used in a function that returns a value, so a failed build aborts the process.
NetworkEngine fixture_engine(std::string_view list = kFixtureList) {
  FilterSet set(true);
  set.add_filter_list(std::string(list));
  auto engine = NetworkEngine::from_filter_set(std::move(set), {}, fixture_resources());
  if (!engine) std::abort();
  return std::move(engine).value();
}

// The defaults describe a request that nothing applies to, so {} is a full expectation. A null
// pointer demands that the field is absent. An excepted request has `blocked` false with both
// `filter` and `exception` set.
struct Expect {
  bool blocked = false;
  const char* filter = nullptr;     // raw line of the blocking rule
  const char* exception = nullptr;  // raw line of the exception rule
  bool important = false;
  const char* redirect = nullptr;  // the data address
  const char* rewritten = nullptr;
};

TEST(Blocker, DecisionTable) {
  const NetworkEngine engine = fixture_engine();
  // The data addresses come from the engine's own store, so the table need not spell them out.
  // Both strings must live as long as `cases`, which keeps their c_str() pointers.
  const std::string mp4 = *testing::NetworkEngineProbe::resources(engine).get_redirect_resource("noop.mp4");
  const std::string txt = *testing::NetworkEngineProbe::resources(engine).get_redirect_resource("noop.txt");
  struct Case {
    const char* label;
    const char* url;
    const char* source;
    const char* type;
    const char* method;
    Expect expect;
  };
  // redirect= also blocks, while redirect-rule= does not: video.example is blocked and redirected,
  // cdn.example/tag.js is just redirected, to noop.txt because 10 beats 5. The lib.js exception
  // carries the same redirect text as its rule and cancels it. An important match ends the
  // decision, so utm_source is not removed from that address. Removing both ref and utm_source
  // leaves /p without a question mark.
  const Case cases[] = {
      {"plain host rule", "https://ads.example/x.js", "https://news.example/", "script", "",
       {true, "||ads.example^"}},
      {"excepted on one source domain", "https://ads.example/x.js", "https://trusted.example/", "script",
       "", {false, "||ads.example^", "@@||ads.example^$domain=trusted.example"}},
      {"important beats the exception", "https://tracker.example/t.gif", "", "image", "",
       {true, "||tracker.example^$important", nullptr, true}},
      {"important: no parameter removed", "https://tracker.example/p?utm_source=x", "", "xmlhttprequest", "",
       {true, "||tracker.example^$important", nullptr, true}},
      {"third-party image", "https://cdn.example/pixel.gif", "https://news.example/", "image", "",
       {true, "/pixel.gif$image,third-party"}},
      {"third-party rule, first-party request", "https://cdn.example/pixel.gif", "https://cdn.example/",
       "image", "", {}},
      {"exception for a friend", "https://cdn.example/pixel.gif", "https://friend.example/", "image", "",
       {false, "/pixel.gif$image,third-party", "@@/pixel.gif$image,domain=friend.example"}},
      {"domain rule", "https://img.example/banner/1.png", "https://news.example/", "image", "",
       {true, "/banner/*$image,domain=news.example|~sport.news.example"}},
      {"excluded subdomain", "https://img.example/banner/1.png", "https://sport.news.example/", "image",
       "", {}},
      {"redirect that also blocks", "https://video.example/v.mp4", "", "media", "",
       {true, "||video.example^$media,redirect=noop.mp4", nullptr, false, mp4.c_str()}},
      {"redirect cancelled by an exception redirect", "https://cdn.example/lib.js", "", "script", "", {}},
      {"higher redirect priority wins", "https://cdn.example/tag.js", "", "script", "",
       {false, nullptr, nullptr, false, txt.c_str()}},
      {"parameter removed", "https://news.example/a?utm_source=x&id=1#top", "", "document", "",
       {false, nullptr, nullptr, false, nullptr, "https://news.example/a?id=1#top"}},
      {"two parameters removed", "https://shop.example/p?ref=a&utm_source=b", "", "xmlhttprequest", "",
       {false, nullptr, nullptr, false, nullptr, "https://shop.example/p"}},
      {"blocked and rewritten", "https://ads.example/p?utm_source=b", "", "sub_frame", "",
       {true, "||ads.example^", nullptr, false, nullptr, "https://ads.example/p"}},
      {"post method", "https://api.example/collect", "", "xmlhttprequest", "POST",
       {true, "||api.example/collect$method=post"}},
      {"get method", "https://api.example/collect", "", "xmlhttprequest", "GET", {}},
      {"no method", "https://api.example/collect", "", "xmlhttprequest", "", {}},
      {"to= domain", "https://cdn.evil.example/ads.js", "", "script", "",
       {true, "/ads.js$script,to=evil.example"}},
      {"to= other domain", "https://good.example/ads.js", "", "script", "", {}},
      {"http scheme rule", "http://insecure.example/x", "", "script", "",
       {true, "|http://insecure.example/"}},
      {"http scheme rule, https request", "https://insecure.example/x", "", "script", "", {}},
      {"first-party rule", "https://first.example/track", "https://www.first.example/", "ping", "",
       {true, "||first.example/track$first-party"}},
      {"first-party rule, third-party request", "https://first.example/track", "https://other.example/",
       "ping", "", {}},
      {"websocket", "wss://ads.example/socket", "", "other", "", {true, "||ads.example^"}},
      {"removeparam without types leaves scripts", "https://news.example/a?utm_source=x", "", "script", "",
       {}},
      {"unsupported scheme: empty result", "ftp://ads.example/x?utm_source=1", "", "other", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = engine.check(c.url, c.source, c.type, c.method);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->blocked(), c.expect.blocked);
    const auto line_of = [](const std::optional<RuleDebugInfo>& record) {
      return record ? std::optional<std::string>(record->raw_line) : std::nullopt;
    };
    // Turns null into an absent optional and other texts into strings; comparing the char pointers
    // themselves would compare addresses.
    const auto text_of = [](const char* text) {
      return text ? std::optional<std::string>(text) : std::nullopt;
    };
    EXPECT_EQ(line_of(result->filter), text_of(c.expect.filter));
    EXPECT_EQ(line_of(result->exception), text_of(c.expect.exception));
    EXPECT_EQ(result->important, c.expect.important);
    EXPECT_EQ(result->redirect, text_of(c.expect.redirect));
    EXPECT_EQ(result->rewritten_url, text_of(c.expect.rewritten));
  }
}

TEST(Blocker, GenericHideException) {
  const NetworkEngine engine = fixture_engine();
  EXPECT_TRUE(engine.check_generic_hide("https://site.example/page"));
  EXPECT_TRUE(engine.check_generic_hide("https://www.site.example/"));
  EXPECT_FALSE(engine.check_generic_hide("https://other.example/"));
  EXPECT_FALSE(engine.check_generic_hide("not an address"));
  // The generic-hide list is not part of the network decision.
  EXPECT_FALSE(engine.check("https://site.example/", "", "document", "")->exception.has_value());
}

TEST(Blocker, CallerFlags) {
  const NetworkEngine engine = fixture_engine("@@||ok.example^\n||ads.example^\n");
  const Blocker& blocker = engine.blocker();
  const ResourceStorage& resources = testing::NetworkEngineProbe::resources(engine);
  const Request excepted = *Request::create("https://ok.example/", "", "script", "");
  const Request nothing = *Request::create("https://none.example/", "", "script", "");
  const Request ads = *Request::create("https://ads.example/", "", "script", "");

  // No blocking rule: the exception list is asked only when a flag says so.
  EXPECT_FALSE(blocker.check_parameterised(excepted, resources, {}).exception.has_value());
  // ok.example has an exception rule and no blocking rule, so it is this flag that makes the
  // blocker consult the exception list.
  EXPECT_TRUE(blocker.check_parameterised(excepted, resources, {.force_exceptions = true}).exception.has_value());
  // already_matched stands for a match the caller brings along. The exceptions are then asked as
  // well, and the result gets an empty record in place of a rule line, since no rule of this
  // blocker made the match.
  const BlockerResult matched = blocker.check_parameterised(excepted, resources, {.already_matched = true});
  EXPECT_TRUE(matched.exception.has_value());
  EXPECT_EQ(matched.filter, RuleDebugInfo{});

  // Already matched and nothing applies: an empty rule record.
  const BlockerResult empty = blocker.check_parameterised(nothing, resources, {.already_matched = true});
  EXPECT_EQ(empty.filter, RuleDebugInfo{});
  EXPECT_FALSE(empty.exception.has_value());
  // Already matched: the plain list is not asked again.
  EXPECT_EQ(blocker.check_parameterised(ads, resources, {.already_matched = true}).filter, RuleDebugInfo{});
  EXPECT_EQ(blocker.check_parameterised(ads, resources, {}).filter->raw_line,
            "||ads.example^");
}

TEST(Blocker, RulesRecordsAreEmptyOutsideDebugBuilds) {
  auto built = testing::network_engine_from_lists({"||ads.example^\n@@||ads.example^$domain=a.example\n"});
  ASSERT_TRUE(built.has_value());
  const auto result = built->check("https://ads.example/", "https://a.example/", "script");
  ASSERT_TRUE(result.has_value());
  // RuleDebugInfo{} is not the same as no record: the optional must be set, which tells that a
  // rule matched even though its text is not given.
  EXPECT_EQ(result->filter, RuleDebugInfo{});
  EXPECT_EQ(result->exception, RuleDebugInfo{});
  EXPECT_FALSE(result->blocked());
}

// Each case becomes one redirect-rule per option, all for the same address, and the winner is
// recognised by its data address.
TEST(Blocker, RedirectPriorities) {
  struct Case {
    const char* label;
    std::vector<const char*> options;  // redirect-rule texts, in list order
    const char* chosen;
  };
  // A suffix that is not a valid number stays part of the name, and the priority is 0. So -3 loses
  // to the default 0 of "b", "x:y:2" beats "z:1" and names "x:y", and 99999999999 does not fit 32
  // bits, which makes the whole text the name.
  const Case cases[] = {
      {"higher later", {"a:5", "b:10"}, "b"},
      {"tie keeps the earlier", {"a:5", "b:5"}, "a"},
      {"not a number", {"a:x"}, "a:x"},
      {"negative loses to a later zero", {"a:-3", "b"}, "b"},
      {"plus sign", {"a:+7", "b:6"}, "a"},
      {"nothing after the colon", {"a:"}, "a:"},
      {"sign alone", {"a:-"}, "a:-"},
      {"out of range keeps the whole text", {"a:99999999999"}, "a:99999999999"},
      {"last colon splits", {"x:y:2", "z:1"}, "x:y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string list;
    InMemoryResourceStorage::ResourceMap map;
    for (const char* option : c.options) {
      list += std::string("||r.example^$script,redirect-rule=") + option + "\n";
      // The store is filled under the name the parser yields, while the expected name in `chosen`
      // is written by hand, so a parser error still shows. The name doubles as content to give
      // each resource its own data address.
      const std::string name(parse_redirect_priority(option).resource);
      map.emplace(name, ResourceImpl{name, MimeType::kTextPlain, name, {}, {}});
    }
    FilterSet set;
    set.add_filter_list(list);
    ResourceStorage resources(std::make_unique<InMemoryResourceStorage>(std::move(map),
                                                                        InMemoryResourceStorage::AliasMap{}));
    auto engine = NetworkEngine::from_filter_set(std::move(set), {}, std::move(resources));
    ASSERT_TRUE(engine.has_value());
    const auto result = engine->check("https://r.example/x.js", "", "script");
    EXPECT_EQ(result->redirect, testing::NetworkEngineProbe::resources(*engine).get_redirect_resource(c.chosen));
    // Needed beside the comparison: if the store lacked the chosen name, both sides would be empty
    // and compare equal.
    EXPECT_TRUE(result->redirect.has_value());
  }
}

TEST(Blocker, RedirectPriorityParsing) {
  struct Case {
    const char* text;
    const char* resource;
    std::int32_t priority;
  };
  // The number after the last colon may have one sign, must fit 32 bits and must have nothing
  // after it: 2147483647 is taken, 2147483648 leaves the whole text as the name with priority 0.
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
  const Case cases[] = {
      {"a", "a", 0},           {"a:5", "a", 5},
      {"a:-3", "a", -3},       {"a:+7", "a", 7},
      {"a:", "a:", 0},         {"a:-", "a:-", 0},
      {"a:+-1", "a:+-1", 0},   {"a:1x", "a:1x", 0},
      {"a:2147483647", "a", 2147483647},
      {"a:2147483648", "a:2147483648", 0},
      {"a:-2147483648", "a", -2147483647 - 1},
      {"a:-2147483649", "a:-2147483649", 0},
      {"x:y:2", "x:y", 2},     {":4", "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto choice = parse_redirect_priority(c.text);
    EXPECT_EQ(choice.resource, c.resource);
    EXPECT_EQ(choice.priority, c.priority);
  }
}

TEST(Blocker, ExceptionRedirectCancelsOnlyTheSameText) {
  FilterSet set;
  // The blocking rule says "a:5" and the exception says "a". Both name the resource a, but the
  // cancelling goes by the full option text, priority included, so the redirect stays.
  set.add_filter_list(
      "||r.example^$script,redirect-rule=a:5\n"
      "@@||r.example^$script,redirect-rule=a\n");
  InMemoryResourceStorage::ResourceMap map;
  map.emplace("a", ResourceImpl{"a", MimeType::kTextPlain, "a", {}, {}});
  ResourceStorage resources(std::make_unique<InMemoryResourceStorage>(std::move(map),
                                                                      InMemoryResourceStorage::AliasMap{}));
  auto engine = NetworkEngine::from_filter_set(std::move(set), {}, std::move(resources));
  EXPECT_TRUE(engine->check("https://r.example/x.js", "", "script")->redirect.has_value());

  // With the empty store a chosen redirect finds no resource; the blocking
  // decision does not depend on it.
  auto plain = testing::network_engine_from_lists({"||r.example^$script,redirect=a\n"});
  const auto result = plain->check("https://r.example/x.js", "", "script");
  EXPECT_FALSE(result->redirect.has_value());
  EXPECT_TRUE(result->blocked());
}

TEST(Blocker, RemoveparamRewriting) {
  struct Case {
    const char* label;
    const char* url;
    std::vector<const char*> removed;  // removeparam names
    const char* rewritten;             // nullptr: nothing removed
  };
  // "a=1&&b=2" splits into "a=1", "" and "b=2"; without b the rest joins to "a=1&". A parameter
  // goes when its key matches exactly and its value is not empty, and repeated ones go together.
  // When nothing is removed, the result holds no rewritten address, rather than the unchanged one.
  const Case cases[] = {
      {"one of two", "https://x.example/a?a=1&utm=2#top", {"utm"}, "https://x.example/a?a=1#top"},
      {"both: no question mark", "https://x.example/a?a=1&utm=2#top", {"a", "utm"},
       "https://x.example/a#top"},
      {"key without value kept", "https://x.example/a?utm", {"utm"}, nullptr},
      {"empty value kept", "https://x.example/a?utm=", {"utm"}, nullptr},
      {"letter case counts", "https://x.example/a?UTM=2", {"utm"}, nullptr},
      {"repeated key loses both", "https://x.example/a?utm=1&utm=2", {"utm"}, "https://x.example/a"},
      {"empty pieces stay", "https://x.example/a?a=1&&b=2", {"b"}, "https://x.example/a?a=1&"},
      {"no query", "https://x.example/a#utm=1", {"utm"}, nullptr},
      {"kept pieces byte for byte", "https://x.example/a?x=%41=b&utm=1", {"utm"},
       "https://x.example/a?x=%41=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string list;
    for (const char* name : c.removed) list += std::string("$removeparam=") + name + "\n";
    auto engine = testing::network_engine_from_lists({list});
    const auto result = engine->check(c.url, "", "document");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->rewritten_url,
              c.rewritten ? std::optional<std::string>(c.rewritten) : std::nullopt);
  }
}

TEST(Blocker, QuerySplitting) {
  // A '?' after a '#' still starts the query; the head then holds the '#'.
  const auto split = split_query("https://x/a#frag?k=v&j#end");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->head, "https://x/a#frag");
  ASSERT_EQ(split->params.size(), 2u);
  EXPECT_EQ(split->params[0].kind, QParam::Kind::kKeyValue);
  EXPECT_EQ(split->params[0].key, "k");
  EXPECT_EQ(split->params[0].value, "v");
  // "j" has no "=", so it is kept as a key alone; joining has to give back "j" and not "j=".
  EXPECT_EQ(split->params[1].kind, QParam::Kind::kKeyOnly);
  EXPECT_EQ(split->params[1].key, "j");
  EXPECT_EQ(split->fragment, "#end");
  EXPECT_EQ(join_query(*split), "https://x/a#frag?k=v&j#end");

  const auto empty = split_query("https://x/?");
  ASSERT_TRUE(empty.has_value());
  // A bare question mark counts as a query with one empty piece, whereas an address without a
  // question mark has no query at all.
  ASSERT_EQ(empty->params.size(), 1u);
  EXPECT_EQ(empty->params[0].key, "");
  EXPECT_FALSE(split_query("https://x/").has_value());
}

// Stands still until advance moves it, so a test sets the ages in the cache exactly. on_read runs
// code at the moment something asks for the time, which lets a test step into the middle of a
// check.
class FakeClock final : public MonotonicClock {
 public:
  Instant now() const override {
    if (on_read) on_read();
    return now_;
  }
  void advance(std::chrono::nanoseconds by) { now_ += by; }
  std::function<void()> on_read;

 private:
  // Starts 1000 hours after the clock's epoch, so going back by the 180 s limit does not lead
  // before it.
  Instant now_ = Instant() + 1000h;
};

// The cache's cycle seen through the blocker: compiled on first use, kept
// while used, dropped by the pass at the start of a check once unused for
// 180 s, compiled again at its next use.
TEST(Blocker, RegexCacheCompileAndDiscardCycle) {
  FakeClock clock;
  FilterSet set;
  set.add_filter_list("/banner/*.gif^\n||plain.example^\n");
  // The engine goes on reading `clock`, so the clock is declared first and is destroyed after the
  // engine.
  auto built = NetworkEngine::from_filter_set(std::move(set), {}, {}, clock);
  ASSERT_TRUE(built.has_value());
  const NetworkEngine& engine = *built;
  const RegexManager& manager = RegexManagerProbe::of(engine.blocker());
  // `banner` matches through a compiled expression. `unrelated` matches a plain host rule, so it
  // sets off the discarding pass without renewing the last use of the banner expression.
  const auto banner = [&] { return engine.check("https://x.example/banner/a.gif", "", "image")->blocked(); };
  const auto unrelated = [&] { return engine.check("https://plain.example/", "", "image")->blocked(); };

  EXPECT_TRUE(banner());
  EXPECT_EQ(RegexManagerProbe::compilations(manager), 1u);
  clock.advance(100s);
  EXPECT_TRUE(banner());  // used again within 180 s: not compiled again
  EXPECT_EQ(RegexManagerProbe::compilations(manager), 1u);
  // Age counts from the last use at 100 s, not from the compilation at 0 s: the clock now shows
  // 279 s, but 179 s have passed without use.
  clock.advance(179s);
  EXPECT_TRUE(unrelated());  // a pass runs, but 179 s is not yet unused enough
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 1u);
  clock.advance(31s);
  EXPECT_TRUE(unrelated());  // 210 s unused: dropped, entry kept
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 0u);
  EXPECT_EQ(RegexManagerProbe::entry_count(manager), 1u);
  // The dropped expression is compiled anew for the entry that stayed, which raises the total to
  // two while one is held.
  EXPECT_TRUE(banner());
  EXPECT_EQ(RegexManagerProbe::compilations(manager), 2u);
  EXPECT_EQ(RegexManagerProbe::compiled_count(manager), 1u);
}

// A check that starts while another check of the same blocker runs gets
// kBusy and asks no list; the plain forms answer "nothing". The clock is
// read inside the first check, with the manager held, so the second check
// really overlaps it.
TEST(Blocker, OverlappingCheckIsBusy) {
  FakeClock clock;
  FilterSet set;
  set.add_filter_list("||ads.example^\n@@||ads.example^$generichide\n");
  auto built = NetworkEngine::from_filter_set(std::move(set), {}, {}, clock);
  ASSERT_TRUE(built.has_value());
  const NetworkEngine& engine = *built;
  const Request request = *Request::create("https://ads.example/", "", "script", "");
  const Request page = *Request::create("https://ads.example/", "https://ads.example/", "document", "get");

  int inner_calls = 0;
  // The hook runs in the middle of the outer check, so the inner checks have to be refused at
  // once: one that waited for the outer check to finish would wait forever. The counter keeps
  // later clock readings from starting further checks.
  clock.on_read = [&] {
    if (inner_calls++ > 0) return;  // only the outer check's read
    const auto busy = engine.blocker().try_check_parameterised(request, testing::NetworkEngineProbe::resources(engine), {});
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error(), BlockerError::kBusy);
    // The plain form gives a default result, which looks the same as a request that nothing
    // matched; a caller who has to tell the two apart needs the try form.
    EXPECT_EQ(engine.blocker().check_parameterised(request, testing::NetworkEngineProbe::resources(engine), {}),
              BlockerResult{});
    // Generic-hide lookups are refused in the same way, although `page` has a matching exception,
    // as the last line of this test confirms.
    EXPECT_EQ(engine.blocker().try_check_generic_hide(page).error(), BlockerError::kBusy);
    EXPECT_FALSE(engine.blocker().check_generic_hide(page));
  };
  EXPECT_TRUE(engine.blocker().check_parameterised(request, testing::NetworkEngineProbe::resources(engine), {}).blocked());
  // Without this, a check that did not read the clock would skip the hook and its expectations
  // unnoticed.
  EXPECT_GT(inner_calls, 0);

  // Released afterwards: the next check runs normally.
  clock.on_read = nullptr;
  EXPECT_TRUE(engine.check_network_request(request).blocked());
  EXPECT_TRUE(engine.blocker().check_generic_hide(page));
}

// Threads sharing one blocker: every check either runs alone and gives the
// right answer or is refused as busy; nothing is shared unguarded (run
// under ThreadSanitizer in the tsan build).
TEST(Blocker, ConcurrentChecksAreBusyOrRight) {
  // One rule matches by host and the other needs a compiled expression, so the threads also meet
  // in the regex cache.
  auto built = testing::network_engine_from_lists({"||ads.example^\n/banner/*.gif^\n"});
  ASSERT_TRUE(built.has_value());
  const NetworkEngine& engine = *built;
  const Request ads = *Request::create("https://ads.example/", "", "script", "");
  const Request banner = *Request::create("https://x.example/banner/a.gif", "", "image", "");
  const Request clean = *Request::create("https://x.example/a.gif", "", "image", "");
  std::atomic<int> wrong{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const Request& request = i % 3 == 0 ? ads : (i % 3 == 1 ? banner : clean);
        const auto result = engine.blocker().try_check_parameterised(request, testing::NetworkEngineProbe::resources(engine), {});
        if (!result) continue;
        ++answered;
        // i % 3 picks ads, banner and clean in turn. The first two have to be blocked, so
        // blocked() must equal i % 3 != 2.
        if (result->blocked() != (i % 3 != 2)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // A blocker that refused every check would leave `wrong` at 0; this rules that out.
  EXPECT_GT(answered.load(), 0);
}

// The death-test child re-executes this binary with only this test, so the
// process-wide values made once (the empty tag set, the rewriting
// expressions, the suffix list, Unicode data) are really first used by the
// racing threads; under ThreadSanitizer a data race fails the child.
TEST(BlockerDeathTest, ConcurrentFirstUseIsSafe) {
  // The default "fast" style forks the running process, where earlier tests may have made these
  // values already. The style has to be set before EXPECT_EXIT starts the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The parent sees just how the child ends, so failures are counted in `wrong` and passed on as
  // the exit status; a failed EXPECT inside the child would not reach it.
  EXPECT_EXIT(
      {
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
          // Each thread builds an engine of its own, so no check here is refused as busy and what
          // the threads share is the process-wide values.
          threads.emplace_back([&wrong] {
            auto engine = testing::network_engine_from_lists(
                {"||ads.example^\n/banner/*.gif^\n$removeparam=utm\n@@||ok.example^$generichide\n"});
            if (!engine) {
              ++wrong;
              return;
            }
            if (!engine->check("https://ads.example/x", "https://b\xC3\xA9.example/", "script")->blocked()) ++wrong;
            if (!engine->check("https://x.example/banner/a.gif", "", "image")->blocked()) ++wrong;
            if (engine->check("https://x.example/?utm=1", "", "xhr")->rewritten_url !=
                std::optional<std::string>("https://x.example/")) {
              ++wrong;
            }
            if (!engine->check_generic_hide("https://ok.example/")) ++wrong;
            if (!Blocker::get_no_tags().empty()) ++wrong;
          });
        }
        for (std::thread& thread : threads) thread.join();
        std::exit(wrong == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tirn
