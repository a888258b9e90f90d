// The workspaces' models: the orb and the mini player's geometry, the orb
// menu, the media layer's buttons and rules, the private browser's
// operations and the web view request counters.
#include <gtest/gtest.h>

#include "app/home/app_menu.h"
#include "app/home/browser_workspace_model.h"
#include "app/home/media_layer_model.h"
#include "app/home/web_requests.h"
#include "app/home/workspace_geometry.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/home_probes_support.h"

namespace tirn::testing {
namespace {

using home::AppMenuAction;
using home::MiniPlayerAction;
using home::Offset;
using runtime::TirnPlatform;

// The view has something to do.
bool anyAction(const home::WebRequestActions& actions) {
  return actions.load || actions.reload || actions.goBack || actions.switchDesktopMode;
}

// Writes each call down as one string, name first and id last, so that a test compares the calls,
// their order and their arguments with a single vector. Nothing is played or removed; the effects
// under test are those of the model and the layer. Calls pile up until a test clears them.
class FakeMediaPool final : public home::MediaPool {
 public:
  std::vector<std::string> calls;
  void userPauseAllActiveMedia() override { calls.push_back("userPause"); }
  void userPlayActiveMedia() override { calls.push_back("userPlay"); }
  void enterPiP(const std::string& id) override { calls.push_back("pip:" + id); }
  void setPipAppearance(bool on, const std::string& id) override {
    calls.push_back(std::string("pipStyle:") + (on ? "on:" : "off:") + id);
  }
  void pauseMedia(const std::string& id) override { calls.push_back("pause:" + id); }
  void remove(const std::string& id) override { calls.push_back("remove:" + id); }
};

TEST(OrbGeometryTest, LimitsAndOffsets) {
  struct Case {
    const char* name;
    double width, height;
    Offset pill;
    double maxX, limitY;
    Offset drawn;
  };
  // Read from the values, maxX is the width less 60 but at least 12, and limitY is 0.4 of the
  // height but at least 120: 390 - 60 = 330 and 844 * 0.4 = 337.6, while 40 - 60 and 100 * 0.4
  // fall back to 12 and 120. The drawn x also has a floor of 8, which the 40 point case reaches
  // from 0.
  const std::vector<Case> cases = {
      {"phone, initial place", 390, 844, home::kInitialPillOffset, 330, 337.6, {280, 220}},
      {"narrow: maxX is 12", 72, 844, {280, 0}, 12, 337.6, {12, 0}},
      {"narrower still", 40, 844, {0, 0}, 12, 337.6, {8, 0}},
      {"low: limitY is 120", 390, 300, {100, -500}, 330, 120, {100, -120}},
      {"lower", 390, 100, {100, 130}, 330, 120, {100, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    home::OrbLimits limits = home::orbLimits(c.width, c.height);
    EXPECT_DOUBLE_EQ(limits.maxX, c.maxX);
    EXPECT_DOUBLE_EQ(limits.limitY, c.limitY);
    EXPECT_EQ(home::clampOrbOffset(c.pill, limits), c.drawn);
  }
}

TEST(OrbGeometryTest, TapVersusDragAndTheClamps) {
  const home::OrbLimits limits = home::orbLimits(390, 844);  // (330, 337.6)
  struct Case {
    const char* name;
    std::vector<Offset> moves;  // the last one is where the touch ends
    home::OrbPlacement::Outcome outcome;
    Offset whileDragging;       // drawn offset at the last move
    Offset rest;                // pill offset afterwards
  };
  using Outcome = home::OrbPlacement::Outcome;
  // Every case starts from the previous case's resting place.
  const std::vector<Case> cases = {
      {"a still touch is a tap", {{0, 0}}, Outcome::kTap, {280, 220}, {280, 220}},
      {"under 6 points is a tap", {{3, 3}, {4, 4}}, Outcome::kTap, {280, 220}, {280, 220}},
      {"6 points is a drag", {{6, 0}}, Outcome::kDrag, {286, 220}, {286, 220}},
      {"past the trailing edge", {{50, 0}, {200, 0}}, Outcome::kDrag, {330, 220}, {330, 220}},
      {"a later drag starts from the clamp", {{-100, -40}}, Outcome::kDrag, {230, 180}, {230, 180}},
      {"past the leading edge and the top", {{-1000, -1000}}, Outcome::kDrag, {8, -337.6}, {8, -337.6}},
      {"past the bottom", {{0, 2000}}, Outcome::kDrag, {8, 337.6}, {8, 337.6}},
      {"back under 6 points after a drag is still a drag", {{20, 0}, {2, 0}}, Outcome::kDrag, {10, 337.6}, {10, 337.6}},
  };
  // One placement runs through the whole table, so the order of the cases matters. The drag past
  // the trailing edge must store the clamped 330, and not 286 + 200 = 486, for the next one to end
  // at 330 - 100 = 230.
  home::OrbPlacement orb;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orb.touchBegan();
    // Moves are totals since the touch began, not steps: in the last case {20, 0} and then {2, 0}
    // from x = 8 give 10, not 30. The same case shows that the move of 20 makes it a drag for
    // good, though it ends only 2 points away.
    for (const Offset& move : c.moves) orb.touchMoved(move);
    EXPECT_EQ(orb.orbOffset(limits), c.whileDragging);
    EXPECT_EQ(orb.touchEnded(c.moves.back(), limits), c.outcome);
    EXPECT_EQ(orb.pillOffset(), c.rest);
    // The translation must be back at zero, or the next line would count it twice, once in the
    // stored pill offset and once on top of it.
    EXPECT_EQ(home::OrbPlacementProbe::dragTranslation(orb), Offset{});
    EXPECT_EQ(orb.orbOffset(limits), c.rest);
  }
}

TEST(MiniPlayerGeometryTest, FrameAndDrag) {
  // The player keeps 12 points from the right edge: 390 - 12 - 192 = 186. The flag picks the gap
  // below it, 76 when true (844 - 76 - 108 = 660) and 16 when false (720), and the offset is then
  // added, so -180 and -460 give 6 and 200.
  EXPECT_EQ(home::miniPlayerFrame(390, 844, true, {}), (home::Frame{186, 660, 192, 108}));
  EXPECT_EQ(home::miniPlayerFrame(390, 844, false, {}), (home::Frame{186, 720, 192, 108}));
  EXPECT_EQ(home::miniPlayerFrame(390, 844, true, {-180, -460}), (home::Frame{6, 200, 192, 108}));
  EXPECT_DOUBLE_EQ(home::kMiniContentWidth * home::kMiniScale, home::kMiniWidth);
  EXPECT_DOUBLE_EQ(home::kMiniContentHeight * home::kMiniScale, home::kMiniHeight);

  struct Case {
    const char* name;
    std::vector<Offset> moves;
    home::MiniPlayerDrag::Outcome outcome;
    Offset whileDragging;
    Offset rest;
  };
  using Outcome = home::MiniPlayerDrag::Outcome;
  // The tap threshold here is a distance of 10: {6, -7} is about 9.2 long and stays a tap. Resting
  // offsets lie between {-180, -460} and {0, 0}, the corner. The second drag ends at -180 + 100 =
  // -80 and -460 + 100 = -360, which shows that the first one was stored clamped.
  const std::vector<Case> cases = {
      {"under 10 points does not move it", {{5, -5}, {6, -7}}, Outcome::kTap, {0, 0}, {0, 0}},
      {"left and up past the limits", {{-300, -600}}, Outcome::kDrag, {-300, -600}, {-180, -460}},
      {"a second drag starts where the first left it", {{100, 100}}, Outcome::kDrag, {-80, -360}, {-80, -360}},
      {"right and down past the corner", {{500, 900}}, Outcome::kDrag, {420, 540}, {0, 0}},
      {"a small second drag from the corner", {{-10, 0}}, Outcome::kDrag, {-10, 0}, {-10, 0}},
  };
  home::MiniPlayerDrag drag;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drag.touchBegan();
    for (const Offset& move : c.moves) drag.touchMoved(move);
    // Unlike the orb, the player follows the finger past its limits while dragged, as in {420,
    // 540}; it is pulled back when the touch ends, which is why the same getter is read before and
    // after.
    EXPECT_EQ(drag.offset(), c.whileDragging);
    EXPECT_EQ(drag.touchEnded(c.moves.back()), c.outcome);
    EXPECT_EQ(drag.offset(), c.rest);
  }
}

TEST(AppMenuTest, RowsByPlatformKind) {
  using home::AppMenuRow;
  const std::vector<AppMenuRow> media = {
      {"Minimize Mini Player", "rectangle.inset.bottomright.filled", AppMenuAction::kMinimize},
      {"Pop-Out PiP Window", "pip.enter", AppMenuAction::kPopOutPiP},
      {"Switch App / Home", "house.fill", AppMenuAction::kSwitchHome},
      {"Go Back", "chevron.backward", AppMenuAction::kGoBack},
      {"Fast Reload", "arrow.clockwise", AppMenuAction::kFastReload},
      {"HD / Desktop Quality Mode", "desktopcomputer", AppMenuAction::kToggleDesktop},
      {"Google Sign-In / Sign-Up", "person.crop.circle.badge.checkmark", AppMenuAction::kAccount},
  };
  EXPECT_EQ(home::appMenuRows("youtube", false), media);
  EXPECT_EQ(home::appMenuRows("ytmusic", false), media);
  // The first two rows belong to media platforms alone; the others share the rest in the same
  // order. Ids are compared exactly, so "YouTube" with capitals gets the short menu.
  const std::vector<AppMenuRow> other(media.begin() + 2, media.end());
  for (const char* id : {"instagram", "YouTube", "custom_1234", "browser"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(home::appMenuRows(id, false), other);
  }
  std::vector<AppMenuRow> desktop = home::appMenuRows("reddit", true);
  // Stops the test before the index below. Row 3 is the desktop row once the two media rows are
  // gone, and its title and symbol name the mode that a press leads to.
  ASSERT_EQ(desktop.size(), 5u);
  EXPECT_EQ(desktop[3], (AppMenuRow{"Mobile Layout", "iphone", AppMenuAction::kToggleDesktop}));
}

class WorkspacesModelTest : public HomeModelTest {
 protected:
  FakeMediaPool media_;
};

TEST_F(WorkspacesModelTest, MenuActions) {
  struct Case {
    AppMenuAction action;
    const char* platform;
    bool home;                     // the hub comes back
    const char* minimized;         // "" for none
    std::vector<std::string> pool; // pip styling (the row, then the hub's own rule)
    std::vector<std::string> media;
    int goBack, reload;
    bool desktopToggled, account;
  };
  // Popping out leaves the workspace open, yet a minimized platform is expected: an open media
  // platform is already the held one. Going home from reddit, in contrast, holds nothing.
  const std::vector<Case> cases = {
      {AppMenuAction::kMinimize, "youtube", true, "youtube", {"pip:on:youtube", "pip:on:youtube"}, {}, 0, 0, false, false},
      {AppMenuAction::kPopOutPiP, "youtube", false, "youtube", {}, {"pip:youtube"}, 0, 0, false, false},
      {AppMenuAction::kSwitchHome, "ytmusic", true, "ytmusic", {"pip:on:ytmusic", "pip:on:ytmusic"}, {}, 0, 0, false, false},
      {AppMenuAction::kSwitchHome, "reddit", true, "", {}, {}, 0, 0, false, false},
      {AppMenuAction::kGoBack, "reddit", false, "", {}, {}, 1, 0, false, false},
      {AppMenuAction::kFastReload, "reddit", false, "", {}, {}, 0, 1, false, false},
      {AppMenuAction::kToggleDesktop, "reddit", false, "", {}, {}, 0, 0, true, false},
      {AppMenuAction::kAccount, "reddit", false, "", {}, {}, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(static_cast<int>(c.action)));
    model().releaseMediaPlatform();
    model().dismissAccountSheet();
    TirnPlatform platform = entry(c.platform);
    model().openPlatform(platform);
    model().setShowAppMenu(true);
    // For an ordinary platform the held media platform is dropped once more after opening, so that
    // an expected "" can't be spoiled by the media case before it.
    if (std::string(c.platform) != "youtube" && std::string(c.platform) != "ytmusic") model().releaseMediaPlatform();
    // The counters carry over from case to case, so the checks below compare the growth, not the
    // value.
    const auto goBack = model().goBackNonce();
    const auto reload = model().reloadNonce();
    const bool desktop = model().isDesktopMode();
    pool_.calls.clear();
    media_.calls.clear();
    home::performAppMenuAction(c.action, platform, model(), media_);
    EXPECT_FALSE(model().showAppMenu());
    EXPECT_EQ(!model().selectedPlatform().has_value(), c.home);
    EXPECT_EQ(model().minimizedMediaPlatform() ? model().minimizedMediaPlatform()->id : "", c.minimized);
    std::vector<std::string> pip;
    for (const auto& call : pool_.calls) {
      if (call.rfind("pip:", 0) == 0) pip.push_back(call);
    }
    EXPECT_EQ(pip, c.pool);
    EXPECT_EQ(media_.calls, c.media);
    EXPECT_EQ(model().goBackNonce() - goBack, c.goBack);
    EXPECT_EQ(model().reloadNonce() - reload, c.reload);
    EXPECT_EQ(model().isDesktopMode() != desktop, c.desktopToggled);
    EXPECT_EQ(model().showAccountSheet(), c.account);
  }
}

TEST_F(WorkspacesModelTest, DesktopModeBelongsToItsPlatform) {
  model().openPlatform(entry("youtube"));
  model().toggleDesktopMode();  // youtube in desktop mode
  EXPECT_TRUE(model().isDesktopMode());
  model().openPlatform(entry("reddit"));
  EXPECT_FALSE(model().isDesktopMode());
  EXPECT_EQ(home::appMenuRows("reddit", model().isDesktopMode())[3].title, "HD / Desktop Quality Mode");
  model().toggleDesktopMode();  // reddit in desktop mode
  model().toggleDesktopMode();  // and back
  model().openPlatform(entry("ytmusic"));
  EXPECT_TRUE(model().isDesktopMode());  // its default
  model().openPlatform(entry("youtube"));
  EXPECT_TRUE(model().isDesktopMode());  // as the user left it
  model().openPlatform(entry("reddit"));
  EXPECT_FALSE(model().isDesktopMode());
}

TEST_F(WorkspacesModelTest, MinimizeRequestsFromPagesOffScreenAreIgnored) {
  TirnPlatform site = addUserSite("Local", "https://local.example/");
  struct Case {
    const char* name;
    std::optional<std::string> selected;  // none: the hub
    std::optional<std::string> from;
    bool obeyed;
  };
  const std::vector<Case> cases = {
      {"the open media platform", "youtube", "youtube", true},
      {"the open media platform, no sender", "youtube", std::nullopt, true},
      {"the other media platform in the background", "youtube", "ytmusic", false},
      {"a pooled page behind the open one", "instagram", "reddit", false},
      {"a page while the hub shows", std::nullopt, "reddit", false},
      {"the open user site", site.id, site.id, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Going home turns an open media platform into the mini player, so one release isn't enough:
    // the first drops what was held, the second what goHome() leaves behind.
    model().releaseMediaPlatform();
    model().goHome();
    model().releaseMediaPlatform();
    if (c.selected) model().openPlatform(*c.selected == site.id ? site : entry(*c.selected));
    // Taken after opening, because an open media platform is already held; an ignored request must
    // leave that unchanged, so in the third case youtube stays both open and held.
    auto before = model().minimizedMediaPlatform();
    // The sender is compared with the open platform, and a request without a sender counts as
    // coming from it. A user site is held this way too, though it is not a media platform.
    model().handleMinimize(c.from);
    if (c.obeyed) {
      EXPECT_FALSE(model().selectedPlatform().has_value());
      EXPECT_EQ(model().minimizedMediaPlatform()->id, *c.selected);
    } else {
      EXPECT_EQ(model().minimizedMediaPlatform(), before);
      EXPECT_EQ(model().selectedPlatform() ? std::optional(model().selectedPlatform()->id) : std::nullopt, c.selected);
    }
  }
}

TEST_F(WorkspacesModelTest, AHeldUserSiteIsShownInOnePlaceAtATime) {
  TirnPlatform site = addUserSite("Local", "https://local.example/");
  home::MediaLayerModel layer(model(), media_);
  model().openPlatform(site);
  model().handleMinimize(site.id);
  EXPECT_TRUE(layer.isMini());
  EXPECT_EQ(layer.platform()->id, site.id);
  pool_.calls.clear();
  model().openPlatform(site);  // back into its workspace
  EXPECT_EQ(model().mainContent(), home::MainContent::kAppWorkspace);
  EXPECT_FALSE(layer.platform().has_value());
  EXPECT_NE(std::find(pool_.calls.begin(), pool_.calls.end(), "pip:off:" + site.id), pool_.calls.end());
  // A media platform is never hosted by the main content.
  model().openPlatform(entry("youtube"));
  EXPECT_EQ(model().mainContent(), home::MainContent::kMediaOnly);
  EXPECT_TRUE(layer.isFullScreen());
}

TEST_F(WorkspacesModelTest, MediaLayerModesAndTheMiniPlayerButtons) {
  home::MediaLayerModel layer(model(), media_);
  EXPECT_FALSE(layer.platform().has_value());
  model().openPlatform(entry("youtube"));
  EXPECT_TRUE(layer.isFullScreen());
  model().goHome();
  EXPECT_TRUE(layer.isMini());
  EXPECT_EQ(layer.miniFrame(390, 844), (home::Frame{186, 660, 192, 108}));
  model().openPlatform(entry("instagram"));
  EXPECT_TRUE(layer.isMini());
  EXPECT_EQ(layer.miniFrame(390, 844), (home::Frame{186, 720, 192, 108}));

  EXPECT_EQ(layer.buttons()[0].symbol, "pause.fill");
  EXPECT_EQ(layer.buttons()[1].symbol, "pip.enter");
  EXPECT_EQ(layer.buttons()[2].symbol, "arrow.up.left.and.arrow.down.right");
  EXPECT_TRUE(layer.buttons()[2].accent);
  EXPECT_EQ(layer.buttons()[3].symbol, "xmark");
  layer.press(MiniPlayerAction::kPlayPause);
  // The layer keeps its own paused flag, which picks both the symbol and the next call: first
  // userPause, then userPlay.
  EXPECT_TRUE(home::MediaLayerModelProbe::isPaused(layer));
  EXPECT_EQ(layer.buttons()[0].symbol, "play.fill");
  layer.press(MiniPlayerAction::kPlayPause);
  EXPECT_FALSE(home::MediaLayerModelProbe::isPaused(layer));
  layer.press(MiniPlayerAction::kPictureInPicture);
  EXPECT_EQ(media_.calls, (std::vector<std::string>{"userPause", "userPlay", "pip:youtube"}));

  // Drag, then close: the offset resets, the page is paused and dropped.
  layer.touchBegan();
  // No move is sent before the end, so the end point alone has to count as a drag: it is about 71
  // points away, far over the threshold of 10.
  layer.touchEnded({-50, -50});
  EXPECT_EQ(home::MediaLayerModelProbe::dragOffset(layer), (Offset{-50, -50}));
  media_.calls.clear();
  layer.press(MiniPlayerAction::kClose);
  EXPECT_FALSE(layer.platform().has_value());
  EXPECT_EQ(home::MediaLayerModelProbe::dragOffset(layer), Offset{});
  // The order matters: the page is paused and its mini styling removed while the pool still has
  // it, and it is dropped last.
  EXPECT_EQ(media_.calls, (std::vector<std::string>{"userPause", "pipStyle:off:youtube", "remove:youtube"}));

  // A tap expands; the expand button too.
  model().openPlatform(entry("ytmusic"));
  model().goHome();
  layer.touchBegan();
  // A distance of about 4.2, under the 10 points that begin a drag, so the touch ends as a tap and
  // opens the platform in full.
  layer.touchMoved({3, 3});
  layer.touchEnded({3, 3});
  EXPECT_TRUE(layer.isFullScreen());
  EXPECT_EQ(home::MediaLayerModelProbe::dragOffset(layer), Offset{});
  model().goHome();
  layer.press(MiniPlayerAction::kExpand);
  EXPECT_EQ(model().selectedPlatform()->id, "ytmusic");
}

TEST_F(WorkspacesModelTest, SwitchingMediaPlatformsPausesTheOneThatLeaves) {
  home::MediaLayerModel layer(model(), media_);
  model().openPlatform(entry("youtube"));
  model().goHome();
  model().openPlatform(entry("instagram"));
  EXPECT_TRUE(media_.calls.empty());  // still the same player
  model().openPlatform(entry("ytmusic"));
  EXPECT_EQ(media_.calls, (std::vector<std::string>{"pause:youtube"}));
  model().openPlatform(entry("youtube"));
  EXPECT_EQ(media_.calls, (std::vector<std::string>{"pause:youtube", "pause:ytmusic"}));
}

TEST_F(WorkspacesModelTest, BrowserQueries) {
  TirnPlatform browser = entry("browser");
  model().openPlatform(browser);
  ASSERT_TRUE(model().browserShowingStartPage());
  struct Case {
    const char* typed;
    const char* address;  // nullptr: nothing changes
  };
  // Blank input changes nothing. Text with a space inside becomes a search with %20, a dotted word
  // gets https in front, and a full address keeps its scheme, http included; spaces at either end
  // are dropped first.
  const std::vector<Case> cases = {
      {"   \n\t ", nullptr},
      {"", nullptr},
      {"  two words ", "https://www.mojeek.com/search?q=two%20words"},
      {"example.org", "https://example.org"},
      {" http://plain.example/a?b=1 ", "http://plain.example/a?b=1"},
      {"https://en.m.wikipedia.org/", "https://en.m.wikipedia.org/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A successful launch leaves the start page, so each case has to return to it; this also
    // clears the draft, hence the order of these two calls.
    model().showBrowserSearchHome();
    model().setBrowserSearchDraft(c.typed);
    const auto nonce = model().urlRequestNonce();
    model().launchBrowserQuery(model().browserSearchDraft());
    if (!c.address) {
      EXPECT_TRUE(model().browserShowingStartPage());
      EXPECT_EQ(model().urlRequestNonce(), nonce);
      EXPECT_EQ(model().browserSearchDraft(), c.typed);
      continue;
    }
    EXPECT_FALSE(model().browserShowingStartPage());
    EXPECT_EQ(model().browserSearchDraft(), "");
    EXPECT_EQ(model().urlRequestNonce(), nonce + 1);
    ASSERT_TRUE(model().requestedURL().has_value());
    EXPECT_EQ(model().requestedURL()->absoluteString(), model().currentURLString());
    // Compares the beginning only, since a parsed address may gain a closing slash that the typed
    // one lacks.
    EXPECT_EQ(model().currentURLString().rfind(c.address, 0), 0u) << model().currentURLString();
  }
}

TEST_F(WorkspacesModelTest, BrowserBackStepsSearchHomeAndTheCapsule) {
  model().openPlatform(entry("browser"));
  model().launchBrowserQuery("example.org");
  const auto goBack = model().goBackNonce();
  // The argument says whether the page has history. With it, the counter asks the page to step
  // back; without it, the counter stays and the start page comes back with an empty draft.
  model().browserBack(true);
  EXPECT_EQ(model().goBackNonce(), goBack + 1);
  EXPECT_FALSE(model().browserShowingStartPage());
  model().setBrowserSearchDraft("left over");
  model().browserBack(false);
  EXPECT_EQ(model().goBackNonce(), goBack + 1);
  EXPECT_TRUE(model().browserShowingStartPage());
  EXPECT_EQ(model().browserSearchDraft(), "");

  model().launchBrowserQuery("example.org");
  model().setBrowserSearchDraft("x");
  model().showBrowserSearchHome();
  EXPECT_TRUE(model().browserShowingStartPage());
  EXPECT_EQ(model().browserSearchDraft(), "");

  // This button shows the mode in force, a phone while desktop mode is off, unlike the menu row,
  // which names the mode to switch to.
  EXPECT_STREQ(home::browserDesktopButtonSymbol(model().isDesktopMode()), "iphone");
  model().toggleDesktopMode();
  EXPECT_STREQ(home::browserDesktopButtonSymbol(model().isDesktopMode()), "desktopcomputer");

  model().blockedCapsuleTapped();
  EXPECT_FALSE(model().selectedPlatform().has_value());
  EXPECT_EQ(model().selectedTab(), "shield");
}

TEST(BrowserQuickSitesTest, SixSecureSitesWithUniqueNames) {
  const auto& sites = home::browserQuickSites();
  ASSERT_EQ(sites.size(), 6u);
  const std::vector<std::string> names = {"Wikipedia", "YouTube", "Instagram", "X", "Reddit", "Telegram"};
  const std::vector<std::string> symbols = {"book.fill",        "play.rectangle.fill", "camera.fill",
                                            "bubble.left.fill", "text.bubble.fill",    "paperplane.fill"};
  for (std::size_t i = 0; i < sites.size(); ++i) {
    SCOPED_TRACE(sites[i].name);
    EXPECT_EQ(sites[i].name, names[i]);
    EXPECT_EQ(sites[i].symbol, symbols[i]);
    EXPECT_EQ(sites[i].address.rfind("https://", 0), 0u);
  }
  EXPECT_EQ(sites[5].address.substr(sites[5].address.size() - 3), "/k/");
}

TEST(WebRequestTrackerTest, CountersActOnlyWhileTheViewIsTheVisiblePage) {
  home::WebRequestInputs in;
  in.reloadNonce = 2;
  in.goBackNonce = 1;
  // The tracker takes the values it is made with as already handled, so a view created after two
  // reloads doesn't begin by reloading.
  home::WebRequestTracker tracker(in);
  EXPECT_FALSE(anyAction(tracker.visible(in)));  // made with these values

  // Fast Reload and Go Back while it is on screen.
  in.reloadNonce = 3;
  // Each visible() call both answers and remembers: going from 2 to 3 gives one reload, and a
  // further call with the same values gives nothing.
  EXPECT_TRUE(tracker.visible(in).reload);
  in.goBackNonce = 2;
  EXPECT_TRUE(tracker.visible(in).goBack);
  EXPECT_FALSE(anyAction(tracker.visible(in)));

  // Mini player: other pages' requests and desktop mode are not its own;
  // the Part's zeros in mini mode would otherwise reload it on expanding.
  tracker.hidden();
  // The jumps from 3 to 9 and from 2 to 7 happen while hidden, so the first visible call has to
  // adopt them without acting.
  in.reloadNonce = 9;
  in.goBackNonce = 7;
  in.isDesktopMode = true;
  tracker.hidden();
  in.isDesktopMode = false;  // the media platform's own mode when it comes back
  EXPECT_FALSE(anyAction(tracker.visible(in)));

  // A stale address (cleared by opening without one) never loads; a fresh
  // one does, once.
  tracker.hidden();
  in.urlRequestNonce = 4;
  in.requestedURL.reset();
  // The new number alone isn't enough, and it is used up here: the load below needs 5 as well as
  // an address.
  EXPECT_FALSE(anyAction(tracker.visible(in)));
  in.urlRequestNonce = 5;
  in.requestedURL = platform::Url::parse("https://fresh.example/");
  tracker.hidden();
  // Unlike reloads and steps back, an address that arrives while hidden still waits and is loaded
  // when the view shows again.
  home::WebRequestActions actions = tracker.visible(in);
  ASSERT_TRUE(actions.load.has_value());
  EXPECT_EQ(actions.load->absoluteString(), "https://fresh.example/");
  EXPECT_FALSE(anyAction(tracker.visible(in)));

  in.isDesktopMode = true;
  EXPECT_EQ(tracker.visible(in).switchDesktopMode, true);
  EXPECT_TRUE(home::WebRequestTrackerProbe::appliedDesktopMode(tracker));
}

}  // namespace
}  // namespace tirn::testing
