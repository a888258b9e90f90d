/*
 * Drives the home model through its public calls and checks what it then reports and what it asked
 * of the fakes around it. Each test gets a new fixture, but the table-driven ones run their rows
 * on a single model, so they reset the state a row depends on and compare counters by difference.
 * Delayed work runs when a test advances the fake scheduler. Several tests turn on which catalog a
 * call searches: the stored one, or the one merged with the server's configuration.
 */
#include "app/home/home_model.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/app/home/home_fakes_support.h"

namespace tirn::testing {
namespace {

using home::MainContent;
using runtime::TirnPlatform;
using std::chrono::milliseconds;

// Text that does not parse gives nullopt, which openPlatform takes as no fresh address, so a
// mistyped address in a case would look like a plain opening.
std::optional<platform::Url> url(const char* text) { return platform::Url::parse(text); }

TEST_F(HomeModelTest, OpeningSetsTheAddressState) {
  struct Case {
    const char* name;
    std::string id;
    std::optional<std::string> pooled;  // address of a pooled view, "" = pooled without one
    const char* fresh;
    bool startPage;
    std::string address;
    bool requested;
  };
  // A fresh address wins over the pooled view's, and that one over the platform's own. Only a
  // fresh address counts as a request and raises the nonce; going back to a pooled page must not
  // load it again. The browser shows its start page when it has neither a fresh address nor a real
  // page, and about:blank counts as none.
  const std::vector<Case> cases = {
      {"browser, nothing pooled", "browser", std::nullopt, nullptr, true, "", false},
      {"browser on about:blank", "browser", "about:blank", nullptr, true, "", false},
      {"browser on a page", "browser", "https://page.example/x", nullptr, false, "https://page.example/x", false},
      {"browser with a fresh address", "browser", "https://page.example/x", "https://fresh.example/", false,
       "https://fresh.example/", true},
      {"reddit, nothing pooled", "reddit", std::nullopt, nullptr, false, "https://www.reddit.com/", false},
      {"reddit pooled", "reddit", "https://www.reddit.com/r/x", nullptr, false, "https://www.reddit.com/r/x", false},
      {"reddit with a fresh address", "reddit", std::nullopt, "https://www.reddit.com/new", false,
       "https://www.reddit.com/new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pool_.pages.clear();
    // An id absent from the map means that no view is pooled, while an id with nullopt means a
    // pooled view without an address.
    if (c.pooled) pool_.pages[c.id] = c.pooled->empty() ? std::nullopt : c.pooled;
    model().setQuickInput("x");
    // A leftover value, so that the 0.0 expected below shows a reset and not an untouched default.
    model().webProgressState.progress.set(0.7);
    // The counter runs on across the rows, so each row compares it with its value just before
    // opening.
    std::int64_t nonce = model().urlRequestNonce();
    model().openPlatform(entry(c.id), c.fresh ? url(c.fresh) : std::nullopt);
    EXPECT_EQ(model().selectedPlatform()->id, c.id);
    // The flag is compared for the browser alone; the false in the reddit rows is not tested.
    if (c.id == "browser") EXPECT_EQ(model().browserShowingStartPage(), c.startPage);
    EXPECT_EQ(model().currentURLString(), c.address);
    EXPECT_EQ(model().requestedURL().has_value(), c.requested);
    EXPECT_EQ(model().urlRequestNonce(), nonce + (c.requested ? 1 : 0));
    EXPECT_EQ(model().webProgressState.progress.get(), 0.0);
  }
}

TEST_F(HomeModelTest, AFreshAddressTwiceLoadsTwiceAndDesktopModeFollowsTheMusicPlatform) {
  model().openPlatform(entry("reddit"), url("https://www.reddit.com/a"));
  model().openPlatform(entry("reddit"), url("https://www.reddit.com/a"));
  // Both requests carry the same address, so the address alone could not tell the second from the
  // first. The nonce goes from 0 to 2 and makes the repeat visible.
  EXPECT_EQ(model().urlRequestNonce(), 2);
  model().openPlatform(entry("ytmusic"));
  EXPECT_TRUE(model().isDesktopMode());
  model().openPlatform(entry("instagram"));
  EXPECT_FALSE(model().isDesktopMode());
}

TEST_F(HomeModelTest, MediaBookkeepingAndTheSelectionRule) {
  model().openPlatform(entry("youtube"));
  EXPECT_EQ(model().mainContent(), MainContent::kMediaOnly);
  EXPECT_TRUE(model().mediaLayerIsFullScreen());
  // Opening makes the first two calls and the rule that follows the selection change makes the
  // last two. Lookups are filtered out, so the model may ask the pool about pages any number of
  // times without breaking this list.
  EXPECT_EQ(pool_.callsWithout("lookup"),
            (std::vector<std::string>{"pip:off:youtube", "suspend:youtube", "suspend:youtube", "pip:off:youtube"}));
  pool_.calls.clear();

  model().openPlatform(entry("instagram"));
  EXPECT_EQ(model().mainContent(), MainContent::kAppWorkspace);
  // The media platform keeps its layer when another platform comes to the front; it just stops
  // filling the screen.
  EXPECT_EQ(model().mediaLayerPlatform()->id, "youtube");
  EXPECT_FALSE(model().mediaLayerIsFullScreen());
  // Opening restyles youtube; the rule after the change restyles it again
  // and resumes background media 0.08 s later.
  EXPECT_EQ(pool_.callsWithout("lookup"),
            (std::vector<std::string>{"pip:on:youtube", "suspend:instagram", "suspend:instagram", "pip:on:youtube"}));
  pool_.calls.clear();
  // Stopping at 79 ms and then adding 1 ms pins the delay to exactly 80 ms.
  scheduler_.advance(milliseconds(79));
  EXPECT_TRUE(pool_.calls.empty());
  scheduler_.advance(milliseconds(1));
  // The unfiltered list is compared here, so the delayed step may make no other pool call, not
  // even a lookup. Plain "resume" means the background transition was not allowed; that would be
  // recorded as "resume:bg".
  EXPECT_EQ(pool_.calls, std::vector<std::string>{"resume"});

  int refreshes = accounts_.refreshes;
  model().openPlatform(entry("reddit"));  // platform to platform: no account refresh
  EXPECT_EQ(accounts_.refreshes, refreshes);
  model().goHome();
  EXPECT_EQ(accounts_.refreshes, refreshes + 1);
  EXPECT_EQ(model().mainContent(), MainContent::kHub);
  model().goHome();  // no change: the rule does not run again
  EXPECT_EQ(accounts_.refreshes, refreshes + 1);
}

TEST_F(HomeModelTest, ObserversAreToldOnceAfterTheWholeOperation) {
  std::vector<std::string> seen;
  auto subscription = model().observe([&] {
    seen.push_back(model().selectedPlatform() ? model().selectedPlatform()->id : "-");
  });
  model().openPlatform(entry("reddit"));
  // Opening changes the selection, the address and more, but the observer runs once and already
  // finds the final selection. A notification per field would add entries here.
  EXPECT_EQ(seen, std::vector<std::string>{"reddit"});
}

TEST_F(HomeModelTest, DeepLinksSearchTheStoredCatalogIgnoringCase) {
  configuration_.value.deletedBuiltins = {"telegram"};
  // The router holds the id until the model appears; appear() then opens the platform and clears
  // the id. Later ids are acted on as soon as they are set, without another appear().
  router_.pendingPlatformId.set("YouTube");  // before the screen appeared
  model().appear();
  EXPECT_EQ(model().selectedPlatform()->id, "youtube");
  EXPECT_FALSE(router_.pendingPlatformId.get().has_value());

  router_.pendingPlatformId.set("telegram");  // deleted, but stored: still opens
  EXPECT_EQ(model().selectedPlatform()->id, "telegram");

  router_.pendingPlatformId.set("nothing");
  EXPECT_EQ(model().selectedPlatform()->id, "telegram");
  EXPECT_FALSE(router_.pendingPlatformId.get().has_value());  // dropped, not retried

  const TirnPlatform site = addUserSite("Local", "https://local.example/");  // "custom_" + upper-case hex
  // The link has the id in lower case while the store has upper-case hex, so both sides must be
  // folded for the match. The selection then carries the id as stored, not as linked.
  router_.pendingPlatformId.set(platform::lowercased(site.id));
  EXPECT_EQ(model().selectedPlatform()->id, site.id);
  EXPECT_FALSE(router_.pendingPlatformId.get().has_value());
}

TEST_F(HomeModelTest, ConfigurationLinks) {
  // This entry exists only in the configuration, so opening it shows that these links search the
  // merged catalog, unlike the router's deep links, which go by the store.
  configuration_.value.adminShortcuts = {{.id = "news", .name = "News", .url = "https://news.example/"}};
  struct Case {
    const char* link;
    std::optional<std::string> opens;  // id; none = nothing happens
    const char* address;               // for the browser
  };
  const std::vector<Case> cases = {
      {"tirn://open/YouTube", "youtube", nullptr},
      {"  tirn://open/news \n", "news", nullptr},
      {"TIRN://OPEN/youtube", std::nullopt, nullptr},
      {"tirn://open/missing", std::nullopt, nullptr},
      {"example.com/path", "browser", "https://example.com/path"},
      {"https://example.com/", "browser", "https://example.com/"},
      {"http://example.com/", std::nullopt, nullptr},
      {"JaVaScRiPt:alert(1)", std::nullopt, nullptr},
      {"data:text/html,x", std::nullopt, nullptr},
      {"file:///etc/passwd", std::nullopt, nullptr},
      {"vbscript:x", std::nullopt, nullptr},
      {"ftp://example.com/", std::nullopt, nullptr},
      {"two words", std::nullopt, nullptr},
      {"   ", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // Clears the selection left by the previous row; otherwise a link that does nothing would
    // still show that row's platform.
    model().goHome();
    model().handleDynamicLink(c.link);
    if (!c.opens) {
      EXPECT_FALSE(model().selectedPlatform().has_value());
      continue;
    }
    ASSERT_TRUE(model().selectedPlatform().has_value());
    EXPECT_EQ(model().selectedPlatform()->id, *c.opens);
    if (c.address) {
      EXPECT_EQ(model().requestedURL()->absoluteString(), c.address);
      EXPECT_FALSE(model().browserShowingStartPage());
    }
  }
}

TEST_F(HomeModelTest, WithoutABrowserWebLinksDoNothing) {
  // This takes the browser out of the merged catalog but not out of the store, which is why the
  // last step of this test can still open it.
  configuration_.value.deletedBuiltins = {"browser"};
  model().handleDynamicLink("https://example.com/");
  EXPECT_FALSE(model().selectedPlatform().has_value());
  model().posterButtonTapped("");
  EXPECT_FALSE(model().selectedPlatform().has_value());
  model().browserButtonTapped();  // the bar's button searches the stored catalog
  EXPECT_EQ(model().selectedPlatform()->id, "browser");
}

TEST_F(HomeModelTest, QuickQuery) {
  configuration_.value.adminShortcuts = {{.id = "news", .name = "Server News", .url = "https://news.example/"}};
  struct Case {
    const char* typed;
    std::optional<std::string> opens;
    const char* requested;  // the browser's address
    const char* inputAfter;
  };
  const std::vector<Case> cases = {
      {"  YouTube ", "youtube", nullptr, "  YouTube "},
      {"youtube", "youtube", nullptr, "youtube"},
      {"   ", std::nullopt, nullptr, "   "},
      {"example.com", "browser", "https://example.com", ""},
      {"http://plain.example/", "browser", "http://plain.example/", ""},
      {"two words", "browser", "https://www.mojeek.com/search?q=two%20words", ""},
      {"Server News", "browser", "https://www.mojeek.com/search?q=Server%20News", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    model().goHome();
    model().openPlatform(entry("ytmusic"));  // desktop mode on, progress reset
    model().goHome();
    model().webProgressState.progress.set(0.5);
    model().setQuickInput(c.typed);
    std::int64_t nonce = model().urlRequestNonce();
    model().launchQuickQuery();
    EXPECT_EQ(model().quickInput(), c.inputAfter);
    if (!c.opens) {
      EXPECT_FALSE(model().selectedPlatform().has_value());
      EXPECT_EQ(model().urlRequestNonce(), nonce);
      continue;
    }
    EXPECT_EQ(model().selectedPlatform()->id, *c.opens);
    if (c.requested) {
      EXPECT_EQ(model().requestedURL()->absoluteString(), c.requested);
      EXPECT_EQ(model().currentURLString(), c.requested);
      EXPECT_EQ(model().urlRequestNonce(), nonce + 1);
      EXPECT_FALSE(model().browserShowingStartPage());
      EXPECT_FALSE(model().isDesktopMode());
      EXPECT_EQ(model().webProgressState.progress.get(), 0.0);
    }
  }
}

TEST_F(HomeModelTest, AQueryWithoutABrowserKeepsTheTypedText) {
  std::vector<TirnPlatform> kept = store_.platforms.get();
  // The browser has to leave the store itself, because a quick query does not look at the merged
  // catalog; listing it in deletedBuiltins would not be the same test.
  std::erase_if(kept, [](const TirnPlatform& p) { return p.id == "browser"; });
  store_.platforms.set(kept);
  model().setQuickInput("example.com");
  model().launchQuickQuery();
  EXPECT_EQ(model().quickInput(), "example.com");
  EXPECT_FALSE(model().selectedPlatform().has_value());
  EXPECT_EQ(model().urlRequestNonce(), 0);
}

TEST_F(HomeModelTest, ChipsTabsAndSeeAll) {
  EXPECT_EQ(model().selectedTab(), "home");
  model().setQuickInput("gram");
  model().selectCategory("Social");
  EXPECT_EQ(model().filteredPlatforms().size(), 2u);  // Instagram, Telegram
  // Showing everything resets the category but keeps the typed text, so the text filter stays in
  // force on the apps tab.
  model().seeAll();
  EXPECT_EQ(model().selectedTab(), "apps");
  EXPECT_EQ(model().selectedCategory(), "All");
  EXPECT_EQ(model().quickInput(), "gram");
  model().shieldBadgeTapped();
  EXPECT_EQ(model().selectedTab(), "shield");
  EXPECT_EQ(model().selectedCategory(), "All");
}

TEST_F(HomeModelTest, RemovingAUserSite) {
  TirnPlatform site = addUserSite("Local", "https://local.example/");
  pool_.pages[site.id] = "https://local.example/";
  int publications = 0;
  auto subscription = store_.platforms.observe([&](const auto&) { ++publications; });
  model().removeUserSite(site);
  // The removal has to reach observers as one change, with no state in between published.
  EXPECT_EQ(publications, 1);
  EXPECT_EQ(store_.platforms.get().size(), 8u);
  EXPECT_EQ(pool_.calls.back(), "remove:" + site.id);
  // A second store over the same defaults shows that the removal was saved and not just made in
  // memory. Eight is the number of built-ins.
  runtime::PlatformStore reloaded(temp_.defaults());
  EXPECT_EQ(reloaded.platforms.get().size(), 8u);

  model().removeUserSite(entry("reddit"));  // built-ins stay
  EXPECT_EQ(store_.platforms.get().size(), 8u);
}

TEST_F(HomeModelTest, MinimizeSendsThePlatformToTheMiniPlayer) {
  TirnPlatform site = addUserSite("Local", "https://local.example/");
  model().openPlatform(site);
  model().setShowAppMenu(true);
  pool_.calls.clear();
  model().handleMinimize(site.id);
  EXPECT_FALSE(model().selectedPlatform().has_value());
  EXPECT_FALSE(model().showAppMenu());
  EXPECT_EQ(model().minimizedMediaPlatform()->id, site.id);
  // The resume comes 80 ms late, so time has to pass before it can be counted. It must come once,
  // even though minimizing both changes the selection and moves the platform to the mini player.
  scheduler_.advance(milliseconds(80));
  EXPECT_EQ(pool_.calls.front(), "pip:on:" + site.id);
  EXPECT_EQ(std::count(pool_.calls.begin(), pool_.calls.end(), "resume"), 1);

  model().openPlatform(entry("youtube"));
  model().handleMinimize(std::string("reddit"));  // the selected media platform wins over the object
  EXPECT_EQ(model().minimizedMediaPlatform()->id, "youtube");

  model().handleMinimize(std::nullopt);  // nothing selected, no id: nothing
  EXPECT_EQ(model().minimizedMediaPlatform()->id, "youtube");
}

TEST_F(HomeModelTest, AppearingRunsTheStartUpSteps) {
  model().appear();
  EXPECT_EQ(dns_.refreshes, 1);
  EXPECT_EQ(accounts_.refreshes, 1);
  EXPECT_TRUE(model().showPrivacyNotice());
  EXPECT_EQ(configuration_.fetches, 1);

  struct Case {
    const char* active;
    bool adopted;
  };
  for (const Case& c : std::vector<Case>{{"https://new.example", true},
                                         {"https://updates.example", false},
                                         {"http://plain.example", false},
                                         {"httpfoo", false},
                                         {"https://", false},
                                         {"", false}}) {
    SCOPED_TRACE(c.active);
    updates_.adopted.clear();
    // Put back for each row, since an adoption may have changed it and the second row needs this
    // to be the server in use.
    updates_.server = "https://updates.example";
    // The first row finishes the fetch begun by the appear() above; a later row starts a new one
    // when none is pending.
    if (configuration_.pendingFetches.empty()) model().appear();
    configuration_.finishFetch({.activeServerUrl = c.active});
    EXPECT_EQ(updates_.adopted.size(), c.adopted ? 1u : 0u);
  }
}

TEST_F(HomeModelTest, ThePrivacyNoticeDoesNotOpenOnceSeen) {
  settings_.seen = true;
  model().appear();
  EXPECT_FALSE(model().showPrivacyNotice());
}

TEST_F(HomeModelTest, TheBellMarksTheNewestNoticeSeen) {
  settings_.seen = true;
  configuration_.lastSeen = 100;
  configuration_.value.notices = {{.id = "n", .createdAt = 150}};
  EXPECT_TRUE(model().hasUnreadNotices());
  model().bellTapped();
  EXPECT_EQ(configuration_.lastSeen, 150);
  EXPECT_FALSE(model().hasUnreadNotices());
  EXPECT_TRUE(model().showPrivacyNotice());

  configuration_.lastSeen = 500;  // an older newest notice never lowers it
  model().bellTapped();
  EXPECT_EQ(configuration_.lastSeen, 500);

  // An unseen privacy notice is enough for the dot: lastSeen is 500 and the newest notice 150, so
  // the times alone would say read.
  settings_.seen = false;
  EXPECT_TRUE(model().hasUnreadNotices());
}

TEST_F(HomeModelTest, UpdateCardActions) {
  model().openInstallPage();  // before any check: the server address
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://updates.example"});
  updates_.installPage = "https://updates.example/install";
  model().openInstallPage();
  EXPECT_EQ(opener_.opened.back(), "https://updates.example/install");
  // An address that is refused opens nothing at all; the model does not fall back to the server
  // address as it does before the first check.
  for (const char* refused : {"http://updates.example/install", "itms-services://x", "not an address"}) {
    SCOPED_TRACE(refused);
    opener_.opened.clear();
    updates_.installPage = refused;
    model().openInstallPage();
    EXPECT_TRUE(opener_.opened.empty());
  }

  model().copyShareLink();
  // The link shared is the server's address, although installPage still holds the last refused
  // text.
  EXPECT_EQ(clipboard_.text, std::optional<std::string>("https://updates.example"));
  EXPECT_TRUE(model().copiedShareLink());
  model().copyShareLink();
  EXPECT_TRUE(model().copiedShareLink());

  model().checkUpdate();
  EXPECT_EQ(updates_.checks, 1);
  model().setDnsShieldEnabled(true);
  EXPECT_EQ(dns_.requests, std::vector<bool>{true});
  EXPECT_FALSE(model().dnsShield().isEnabled());  // the switch follows the service only
}

TEST_F(HomeModelTest, PosterButtons) {
  // An empty link opens the browser here, whereas blank text given to handleDynamicLink does
  // nothing. A link that is not empty is followed like a configuration link.
  model().posterButtonTapped("");
  EXPECT_EQ(model().selectedPlatform()->id, "browser");
  model().goHome();
  model().posterButtonTapped("tirn://open/reddit");
  EXPECT_EQ(model().selectedPlatform()->id, "reddit");
}

}  // namespace
}  // namespace tirn::testing
