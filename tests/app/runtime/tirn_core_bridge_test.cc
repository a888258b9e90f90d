// The core bridge over the real core and over a core that fails or counts.
// GTK-free: also built alone for the sanitizer runs (tools/sanitize.sh).
#include "app/runtime/tirn_core_bridge.h"
#include "tests/app/runtime/tirn_core_bridge_probe_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tirn::runtime {
namespace {

// Allocates with malloc because the fake's stringFree releases with std::free. The extra byte
// holds the terminating zero.
char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A scripted core: answers are fixed texts (or null), every call is counted
// and every text handed out must come back to stringFree exactly once.
struct FakeCore {
  // The counters are atomic because the bridge may be called from several threads at once.
  std::atomic<int> engineNews{0};
  std::atomic<int> engineFrees{0};
  std::atomic<int> conversions{0};
  std::atomic<int> outstandingTexts{0};
  std::atomic<int> insideEngine{0};  // calls that hold the handle right now
  // Once set it stays set, so a single overlap is still visible after the threads have been
  // joined.
  std::atomic<bool> overlapped{false};
  // The default answer decodes, so tests that don't care about its content get a valid payload.
  std::optional<std::string> cosmeticAnswer = R"({"hide_selectors":[],"injected_script":"","generichide":false})";
  std::vector<std::optional<std::string>> conversionAnswers;  // one per call; the last repeats
  std::optional<std::string> verdict;
  // Its address serves as the engine handle. The fake never reads through it, but the bridge needs
  // something that is not null.
  int engineToken = 0;

  // A null answer is not counted, as there is no text to give back.
  char* hand(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    ++outstandingTexts;
    return copyText(*text);
  }
  void enter() {
    // fetch_add returns the value before the addition, so anything but 0 means another call is
    // already inside. The yield then gives other threads a chance to run into this one.
    if (insideEngine.fetch_add(1) != 0) overlapped = true;
    std::this_thread::yield();
  }
  void leave() { insideEngine.fetch_sub(1); }

  // The functions capture `this`, so the fake must outlive the bridge that holds them. Declaring
  // it first in a test ensures that, since locals are destroyed in reverse order.
  CoreFunctions functions() {
    CoreFunctions core;
    // Creation is guarded like a query, so two threads building the engine together would also
    // count as an overlap.
    core.engineNew = [this](const char*) {
      enter();
      ++engineNews;
      leave();
      return reinterpret_cast<TirnEngineHandle*>(&engineToken);
    };
    core.engineFree = [this](TirnEngineHandle*) {
      enter();
      ++engineFrees;
      leave();
    };
    core.cosmeticResources = [this](TirnEngineHandle*, const char*) {
      enter();
      char* answer = hand(cosmeticAnswer);
      leave();
      return answer;
    };
    // Neither this nor verifyConfigJson calls enter(), because they take no handle and may run
    // beside engine calls.
    core.convertToContentBlocking = [this](const char*) {
      int call = conversions++;
      // The index stops at the last answer: with three answers, calls 0, 1 and 2 take their own
      // and call 3 takes number 2 again. The list must be filled before a conversion, since at()
      // throws on an empty one.
      const auto& answer = conversionAnswers.at(std::min<std::size_t>(call, conversionAnswers.size() - 1));
      return hand(answer);
    };
    core.shouldBlockDnsDomain = [this](TirnEngineHandle*, const char* host) {
      enter();
      bool blocked = std::string(host) == "ads.example";
      leave();
      return blocked;
    };
    core.verifyConfigJson = [this](const char*, const char*) { return hand(verdict); };
    core.stringFree = [this](char* text) {
      // A text freed twice would take the count below zero, so comparing with 0 finds double frees
      // as well as leaks.
      --outstandingTexts;
      std::free(text);
    };
    return core;
  }
};

TEST(TirnCoreBridgeTest, RealCoreAnswersPagesHostsAndSignatures) {
  TirnCoreBridge bridge;
  // The engine is built on first use: it is absent after construction and present after the first
  // query.
  EXPECT_FALSE(TirnCoreBridgeProbe::hasEngine(bridge));
  std::optional<CosmeticResourcesPayload> youtube = bridge.cosmeticResources("https://www.youtube.com/watch?v=1");
  ASSERT_TRUE(youtube);
  EXPECT_TRUE(TirnCoreBridgeProbe::hasEngine(bridge));
  EXPECT_NE(std::find(youtube->hide_selectors.begin(), youtube->hide_selectors.end(), "#masthead-ad"),
            youtube->hide_selectors.end());
  EXPECT_TRUE(bridge.shouldBlockDnsDomain("doubleclick.net"));
  // A subdomain of a blocked domain is blocked as well.
  EXPECT_TRUE(bridge.shouldBlockDnsDomain("stats.doubleclick.net"));
  EXPECT_FALSE(bridge.shouldBlockDnsDomain("www.wikipedia.org"));

  // A page without a host gets the core's empty answer, not a failure.
  std::optional<CosmeticResourcesPayload> blank = bridge.cosmeticResources("about:blank");
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->hide_selectors.empty());

  std::string verdict = bridge.verifyConfigJSON("e30=", "AAAA");
  // Looks for the failure flag alone, so the core may word its error as it likes.
  EXPECT_NE(verdict.find(R"("ok":false)"), std::string::npos) << verdict;
}

TEST(TirnCoreBridgeTest, RealConversionIsKeptAfterItsFirstSuccess) {
  TirnCoreBridge bridge;
  std::optional<std::string> first = bridge.contentBlockingJSON();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->front(), '[');
  EXPECT_GT(first->size(), 1000u);
  // Equality shows that the answer is stable. That no second conversion runs is counted with the
  // fake core further down.
  EXPECT_EQ(bridge.contentBlockingJSON(), first);
  // The conversion takes no engine.
  EXPECT_FALSE(TirnCoreBridgeProbe::hasEngine(bridge));
}

TEST(TirnCoreBridgeTest, DecodesTheCosmeticAnswerStrictly) {
  struct Case {
    const char* json;
    bool decodes;
  };
  // Unknown members are accepted, but each of the three known ones must be present with its exact
  // type. The number 0 is not taken for false, nor null for an empty script.
  const Case cases[] = {
      {R"j({"hide_selectors":["a","b/c"],"injected_script":"x()","generichide":true})j", true},
      {R"({"hide_selectors":[],"injected_script":"","generichide":false,"extra":[1]})", true},
      {R"({"hide_selectors":[],"injected_script":""})", false},
      {R"({"hide_selectors":[1],"injected_script":"","generichide":false})", false},
      {R"({"hide_selectors":"a","injected_script":"","generichide":false})", false},
      {R"({"hide_selectors":[],"injected_script":null,"generichide":false})", false},
      {R"({"hide_selectors":[],"injected_script":"","generichide":0})", false},
      {R"([])", false},
      {R"(not json)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(TirnCoreBridge::decodeCosmeticResources(c.json).has_value(), c.decodes);
  }
  // The first case is decoded again to check that the values land in the right fields, not merely
  // that decoding succeeds.
  std::optional<CosmeticResourcesPayload> full = TirnCoreBridge::decodeCosmeticResources(cases[0].json);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->hide_selectors, (std::vector<std::string>{"a", "b/c"}));
  EXPECT_EQ(full->injected_script, "x()");
  EXPECT_TRUE(full->generichide);
}

TEST(TirnCoreBridgeTest, FailedCosmeticAnswersAreFailuresAndEveryTextIsFreed) {
  FakeCore fake;
  {
    TirnCoreBridge bridge(fake.functions());
    // The bridge's functions read the fake at each call, so its answers can be changed while the
    // bridge is in use.
    fake.cosmeticAnswer = std::nullopt;
    EXPECT_FALSE(bridge.cosmeticResources("https://a.example/"));
    // This text is not null but lacks generichide, so decoding fails after the core has handed out
    // memory. The count below shows that the bridge frees it on that path too.
    fake.cosmeticAnswer = R"({"hide_selectors":[],"injected_script":""})";
    EXPECT_FALSE(bridge.cosmeticResources("https://a.example/"));
    EXPECT_EQ(fake.outstandingTexts, 0);
    fake.cosmeticAnswer = R"({"hide_selectors":[".ad"],"injected_script":"","generichide":false})";
    std::optional<CosmeticResourcesPayload> payload = bridge.cosmeticResources("https://a.example/");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->hide_selectors, std::vector<std::string>{".ad"});
    EXPECT_EQ(fake.outstandingTexts, 0);
    // Three queries, two of them failed, share one engine: a bad answer does not cause it to be
    // rebuilt.
    EXPECT_EQ(fake.engineNews, 1);
    EXPECT_EQ(fake.engineFrees, 0);
  }
  // The inner scope has ended, so the bridge's destructor has released the engine exactly once.
  EXPECT_EQ(fake.engineFrees, 1);
}

TEST(TirnCoreBridgeTest, AFailedConversionIsNotKeptAndTheNextCallConvertsAgain) {
  FakeCore fake;
  // One answer per conversion: no text, an empty list, then a usable list. The first two count as
  // failures and must not be kept.
  fake.conversionAnswers = {std::nullopt, std::string("[]"), std::string(R"([{"trigger":{}}])")};
  TirnCoreBridge bridge(fake.functions());
  EXPECT_FALSE(bridge.contentBlockingJSON());  // no text
  EXPECT_FALSE(bridge.contentBlockingJSON());  // the empty list
  EXPECT_EQ(bridge.contentBlockingJSON(), std::string(R"([{"trigger":{}}])"));
  EXPECT_EQ(bridge.contentBlockingJSON(), std::string(R"([{"trigger":{}}])"));
  // Four calls make three conversions: two fail, the third succeeds and the fourth is served from
  // the kept text.
  EXPECT_EQ(fake.conversions, 3);
  EXPECT_EQ(fake.outstandingTexts, 0);
  EXPECT_EQ(fake.engineNews, 0);
}

TEST(TirnCoreBridgeTest, ANullVerdictIsAFailedCheck) {
  FakeCore fake;
  TirnCoreBridge bridge(fake.functions());
  // The fake starts without a verdict and returns null, which the bridge replaces with this fixed
  // text. A caller therefore gets JSON with "ok" false even when the core gives no answer.
  EXPECT_EQ(bridge.verifyConfigJSON("a", "b"), R"({"ok":false,"error":"null_ptr"})");
  EXPECT_EQ(std::strlen(TirnCoreBridge::kNullVerdict), 31u);
  fake.verdict = R"({"ok":true,"config":{}})";
  // A verdict that does arrive is passed on word for word.
  EXPECT_EQ(bridge.verifyConfigJSON("a", "b"), R"({"ok":true,"config":{}})");
  EXPECT_EQ(fake.outstandingTexts, 0);
  EXPECT_EQ(fake.engineNews, 0);  // no engine for a signature check
}

// Cosmetic queries on workers while the main thread checks popup hosts: the
// handle is never used by two threads at once (the fake sees every overlap;
// the real core runs under ThreadSanitizer in tools/sanitize.sh).
TEST(TirnCoreBridgeTest, EngineCallsFromSeveralThreadsRunOneAtATime) {
  FakeCore fake;
  TirnCoreBridge bridge(fake.functions());
  std::vector<std::thread> workers;
  // Four workers with 2000 queries each compete with the main thread, and no engine exists yet, so
  // its creation is contested too.
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) bridge.cosmeticResources("https://a.example/");
    });
  }
  int blocked = 0;
  // Odd values of i ask for the blocked host, so half of the 2000 calls add 1, which gives the
  // 1000 expected below.
  for (int i = 0; i < 2000; ++i) blocked += bridge.shouldBlockDnsDomain(i % 2 ? "ads.example" : "ok.example");
  // Joining comes before the checks, so the counters are final when they are read.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(blocked, 1000);
  EXPECT_FALSE(fake.overlapped);
  // However the threads race for the first call, one engine is created and shared by them all.
  EXPECT_EQ(fake.engineNews, 1);
  EXPECT_EQ(fake.outstandingTexts, 0);
}

TEST(TirnCoreBridgeTest, RealEngineSharedByWorkersAndTheMainThread) {
  TirnCoreBridge bridge;
  std::atomic<int> styled{0};
  std::vector<std::thread> workers;
  const char* pages[] = {"https://www.youtube.com/", "https://www.facebook.com/feed", "https://x.com/home",
                         "https://news.example/article"};
  for (const char* page : pages) {
    // The page pointer is captured by value because the loop variable changes while the thread
    // runs. The bridge and the counter are shared by reference and outlive the joins.
    workers.emplace_back([&bridge, &styled, page] {
      for (int i = 0; i < 50; ++i) {
        std::optional<CosmeticResourcesPayload> payload = bridge.cosmeticResources(page);
        if (payload && !payload->hide_selectors.empty()) ++styled;
      }
    });
  }
  // The conversion and the signature check run beside them without the lock.
  std::thread converter([&bridge] { EXPECT_TRUE(bridge.contentBlockingJSON()); });
  int blocked = 0;
  for (int i = 0; i < 200; ++i) {
    blocked += bridge.shouldBlockDnsDomain("doubleclick.net");
    bridge.verifyConfigJSON("e30=", "AAAA");
  }
  for (std::thread& worker : workers) worker.join();
  converter.join();
  EXPECT_EQ(blocked, 200);
  // Four pages with 50 queries each make 200. The bound of 150 equals three full pages, so one
  // page may go without any selectors.
  EXPECT_GE(styled, 150);
}

}  // namespace
}  // namespace tirn::runtime
