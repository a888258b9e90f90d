// The home screen under Xvfb: the real frame, hub and widgets over the real
// catalog store, router and web view pool, with the services that are not
// on this tree yet (configuration, updates, DNS, accounts) behind their
// interfaces, and a test clock for the carousel.
#include "app/home/home_screen.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/home/home_runtime_services.h"
#include "app/home/home_theme.h"
#include "app/home/home_window.h"
#include "app/home/home_workspaces.h"
#include "app/home/media_pool_adapter.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/screens/load_indicator_view.h"
#include "platform/audio_session.h"
#include "platform/now_playing.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/home_probes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/app/runtime/blocking_services_support.h"
#include "tests/app/runtime/png_bytes_support.h"
#include "tests/app/screens/no_images_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {
namespace {

// Accessibility properties are read through GTK's test context.
const bool kTestAccessibility = [] {
  // GTK picks its accessibility backend from the environment when it starts up. Setting the
  // variable in the initializer of a namespace constant gets it in place before main runs; a call
  // in SetUp could come too late.
  g_setenv("GTK_A11Y", "test", TRUE);
  return true;
}();

// The fixture assembles the window by hand, so that fakes can take the place of single services.
// Building is left to show() and not done in SetUp: a test first sets up the store, the
// configuration and the fakes, then calls show().
class HomeScreenTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
    store_ = std::make_unique<runtime::PlatformStore>(*defaults_);
    makeServices({});
    settings_ = std::make_unique<home::UserDefaultsHomeSettings>(*defaults_);
    settings_->setPrivacyNoticeSeen(true);
  }
  // Teardown runs from the outside in. The workspaces refer to the model, the media pool and the
  // blocking context; the window's widgets refer to the model; the model refers to the pool. Each
  // goes before what it uses, and draining lets work queued by the window's end run while the
  // model still exists. The window is null in a test that never called show().
  void TearDown() override {
    workspaces_.reset();
    if (window_) gtk_window_destroy(window_);
    drainMainContext();
    model_.reset();
    services_.reset();
    WebViewTest::TearDown();
  }

  // The runtime's services behind the blocking web views, made anew.
  void makeServices(BlockingServices::Options options) {
    // Assigning alone would build the new services before the old ones are destroyed. The explicit
    // reset keeps two sets from using the same profile and session at one time.
    services_.reset();
    services_ = std::make_unique<BlockingServices>(profile(), session(), *defaults_, server().url("/"), options);
    // The plain pointer and both adapters refer to the pool inside the services, so they have to
    // be renewed together with them.
    pool_ = &services_->pool();
    media_ = std::make_unique<home::WebViewMediaPool>(*pool_);
    poolAdapter_ = std::make_unique<home::WebViewPoolAdapter>(*pool_);
  }

  // An ASSERT that fails in here leaves only this function, and the calling test carries on. The
  // model takes its services by reference; they are members of the fixture and so stay alive for
  // as long as the model does.
  void show() {
    model_ = std::make_unique<home::HomeModel>(home::HomeServices{
        .store = *store_,
        .router = router_,
        .configuration = configuration_,
        .updates = updates_,
        .dnsShield = dns_,
        .accounts = accounts_,
        .pool = *poolAdapter_,
        .opener = opener_,
        .clipboard = clipboard_,
        .scheduler = clock_,
        .settings = *settings_,
    });
    // As the home screen puts its window together: the workspaces in their
    // layer, the media layer over them.
    window_ = home::createHomeWindow(nullptr, *model_, {.scheduler = clock_, .images = images_, .icons = pictures_.icons}, &frame_);
    workspaces_ = std::make_unique<home::HomeWorkspaces>(
        home::HomeWorkspacesServices{*model_, services_->context(), *media_});
    frame_->setLayerContent(home::FrameLayer::kWorkspace, workspaces_->mainContent());
    // The media layer is attached to the frame's overlay and not to the workspace layer, which
    // lets a mini player remain visible over the hub.
    workspaces_->attachMediaLayer(frame_->overlay());
    gtk_window_set_default_size(window_, home::kHomeWindowWidth, home::kHomeWindowHeight);
    gtk_window_present(window_);
    // Mapping alone is not enough, because a mapped widget may not have its final size yet.
    // Waiting for the height gives the later bounds and screenshots a finished layout.
    ASSERT_TRUE(runUntil([&] {
      return gtk_widget_get_mapped(frame_->widget()) && gtk_widget_get_height(frame_->widget()) > 700;
    }));
    drainMainContext();
  }
  GtkWidget* root() const { return frame_->widget(); }
  GtkWidget* named(const std::string& name) const { return findByName(root(), name); }
  // The helper accepts any widget that can be activated. Only a button is waited for, since its
  // click comes some time after the activation.
  void click(const std::string& name) {
    GtkWidget* widget = named(name);
    ASSERT_NE(widget, nullptr) << name;
    // A button's activation clicks it after its press animation.
    bool clicked = false;
    // The handler writes to a local variable through its address, so it must be disconnected
    // before the function returns. For a widget that is not a button the handler id stays 0 and
    // both the wait and the disconnect are left out.
    gulong handler = GTK_IS_BUTTON(widget)
                         ? g_signal_connect_swapped(widget, "clicked", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                                    &clicked)
                         : 0;
    gtk_widget_activate(widget);
    if (handler) {
      EXPECT_TRUE(runUntil([&] { return clicked; })) << name;
      g_signal_handler_disconnect(widget, handler);
    }
    drainMainContext();
  }
  // The ids come back without their prefix, so "tirn-popular-youtube" becomes "youtube". Hidden
  // widgets are left out, and the tests compare the order as well as the members.
  std::vector<std::string> shownIds(const std::string& prefix) const {
    std::vector<std::string> ids;
    for (GtkWidget* widget : findAllByPrefix(root(), prefix)) {
      if (isShown(widget)) ids.push_back(std::string(gtk_widget_get_name(widget)).substr(prefix.size()));
    }
    return ids;
  }
  // Whether some pixel inside the widget is within `tolerance` of `rgb`.
  bool holdsColour(const Picture& picture, const std::string& name, std::uint32_t rgb, int tolerance) {
    // The bounds are taken relative to the root, so the picture has to be a snapshot of the root
    // too. A widget that does not exist counts as not holding the colour.
    GtkWidget* widget = named(name);
    if (!widget) return false;
    graphene_rect_t b = boundsIn(widget, root());
    // The start is cut down to a whole pixel while the end is compared as a fraction. With an
    // origin of 10.5 and a height of 20 the rows run from 10 to 30.
    for (int y = static_cast<int>(b.origin.y); y < b.origin.y + b.size.height; ++y) {
      for (int x = static_cast<int>(b.origin.x); x < b.origin.x + b.size.width; ++x) {
        if (near(picture.at(x, y), rgb, tolerance)) return true;
      }
    }
    return false;
  }
  // The two fractions place the sample inside the widget. For one at (20, 100) that is 200 by 50,
  // the fractions 0.55 and 0.9 give the pixel (130, 145). A missing widget fails the test and
  // yields a default pixel.
  Picture::Pixel pixelIn(const Picture& picture, const std::string& name, double fx, double fy) {
    GtkWidget* widget = named(name);
    EXPECT_NE(widget, nullptr) << name;
    if (!widget) return {};
    graphene_rect_t b = boundsIn(widget, root());
    return picture.at(static_cast<int>(b.origin.x + b.size.width * fx), static_cast<int>(b.origin.y + b.size.height * fy));
  }

  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<runtime::PlatformStore> store_;
  std::unique_ptr<BlockingServices> services_;
  runtime::WebViewPool* pool_ = nullptr;
  std::unique_ptr<home::WebViewMediaPool> media_;
  std::unique_ptr<home::WebViewPoolAdapter> poolAdapter_;
  std::unique_ptr<home::UserDefaultsHomeSettings> settings_;
  runtime::AppDeepLinkRouter router_;
  FakeConfiguration configuration_;
  FakeUpdates updates_;
  FakeDnsShield dns_;
  FakeAccounts accounts_;
  FakeOpener opener_;
  FakeClipboard clipboard_;
  FakeScheduler clock_;
  NoImages images_;
  RemotePictures pictures_;
  std::unique_ptr<home::HomeModel> model_;
  std::unique_ptr<home::HomeWorkspaces> workspaces_;
  // Neither pointer owns anything. The window is destroyed explicitly in TearDown, and the frame
  // is handed out by the function that creates the window.
  GtkWindow* window_ = nullptr;
  home::HomeFrame* frame_ = nullptr;
};

// These are the ids a new store starts with, in the order in which the lists show them. Vectors
// are compared element by element, so a reordered catalog fails too.
const std::vector<std::string> kBuiltIns = {"youtube", "ytmusic", "instagram", "facebook",
                                            "telegram", "twitter", "reddit", "browser"};

TEST_F(HomeScreenTest, TheHubShowsHeaderPopularRowStripAndBottomBar) {
  show();
  for (const char* name : {"tirn-top-header", "tirn-shield-badge", "tirn-bell", "tirn-avatar", "tirn-poster-carousel",
                           "tirn-search-field", "tirn-bottom-bar", "tirn-tab-home", "tirn-tab-apps", "tirn-tab-shield",
                           "tirn-tab-browser", "tirn-add-site"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(named(name), nullptr);
    EXPECT_TRUE(isShown(named(name)));
  }
  EXPECT_EQ(shownIds("tirn-popular-"), kBuiltIns);
  std::vector<std::string> strip = shownIds("tirn-strip-");
  EXPECT_EQ(strip, kBuiltIns);
  EXPECT_EQ(gtk_window_get_resizable(window_), TRUE);
  // The width still equals the one asked for, so no row or card has forced the window to be wider.
  EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(window_)), home::kHomeWindowWidth);

  // Every button says what it does to a screen reader.
  for (GtkWidget* button : findAllOfType(root(), GTK_TYPE_BUTTON)) {
    // Buttons on pages that are not showing are passed over; the check covers what is on the hub
    // now.
    if (!isShown(button)) continue;
    SCOPED_TRACE(gtk_widget_get_name(button));
    EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_ROLE_BUTTON));
    EXPECT_TRUE(gtk_test_accessible_has_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL));
  }
  GtkWidget* field = named("tirn-search-field");
  // GTK's check functions return null when the value matches and a text describing the actual
  // value when it does not, so null is the passing result here.
  EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(field), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                               "Search apps, web, or enter URL..."),
            nullptr);

  Picture picture = snapshotWidget(root(), screenshotPath("home-hub.png"));
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(near(pixelIn(picture, "tirn-bottom-bar", 0.5, 0.9), 0x0f0a1f)) << "bottom bar";
  EXPECT_TRUE(near(pixelIn(picture, "tirn-popular-youtube", 0.55, 0.9), 0x140f26)) << "row surface";
  EXPECT_TRUE(near(picture.at(2, 2), 0x080512, 8)) << "background";
  EXPECT_TRUE(near(pixelIn(picture, "tirn-chip-All", 0.05, 0.5), 0x8538f5, 20)) << "selected chip";
  EXPECT_TRUE(near(pixelIn(picture, "tirn-chip-Tools", 0.12, 0.5), 0x1a142e, 8)) << "chip surface";

  // The foot of the page: the strip's tiles keep their 74 x 84 frames and
  // one line of name each.
  GtkWidget* page = gtk_widget_get_ancestor(named("tirn-rows-popular"), GTK_TYPE_SCROLLED_WINDOW);
  ASSERT_NE(page, nullptr);
  GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(page));
  // The adjustment limits its value to the upper end minus the page size, so asking for the upper
  // end lands on the last screenful: with 1200 and a page of 700 the value becomes 500.
  gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
  // The new scroll position has to be laid out before the tiles are measured and the second
  // picture is taken.
  drainMainContext();
  Picture foot = snapshotWidget(root(), screenshotPath("home-hub-foot.png"));
  for (const std::string& id : kBuiltIns) {
    SCOPED_TRACE(id);
    GtkWidget* tile = named("tirn-strip-" + id);
    ASSERT_NE(tile, nullptr);
    graphene_rect_t frame = boundsIn(tile, root());
    EXPECT_FLOAT_EQ(frame.size.width, 74);
    EXPECT_FLOAT_EQ(frame.size.height, 84);
    // A name too long for the tile must not wrap onto a second line, which would leave the tile's
    // frame crowded even though its size still matched.
    for (GtkWidget* label : findAllOfType(tile, GTK_TYPE_LABEL))
      EXPECT_EQ(pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(label))), 1);
  }
  // The Add Site symbol's square: purple at 0.18 over the page.
  EXPECT_FALSE(near(pixelIn(foot, "tirn-add-site", 0.5, 0.2), 0x0a0817, 6)) << "add symbol square";
}

TEST_F(HomeScreenTest, TypingAndChipsFilterTheList) {
  show();
  gtk_editable_set_text(GTK_EDITABLE(named("tirn-search-field")), "  TUBE ");
  drainMainContext();
  // The model keeps the text exactly as typed. Only the comparison ignores the outer spaces and
  // the case, so "  TUBE " finds youtube and nothing else.
  EXPECT_EQ(model_->quickInput(), "  TUBE ");
  EXPECT_EQ(shownIds("tirn-popular-"), std::vector<std::string>{"youtube"});
  EXPECT_EQ(shownIds("tirn-strip-"), kBuiltIns);  // the strip ignores the search

  // The search is emptied first, so that the next list is the work of the chip alone.
  gtk_editable_set_text(GTK_EDITABLE(named("tirn-search-field")), "");
  click("tirn-chip-Social");
  EXPECT_EQ(shownIds("tirn-popular-"),
            (std::vector<std::string>{"instagram", "facebook", "telegram", "twitter", "reddit"}));
  // The Social chip is still chosen at this point, yet the grid shows all eight entries, so "See
  // all" lifts the category as well as changing the tab.
  click("tirn-see-all");
  EXPECT_EQ(model_->selectedTab(), "apps");
  EXPECT_EQ(shownIds("tirn-grid-"), kBuiltIns);
}

TEST_F(HomeScreenTest, TheAppsPageShowsTheGrid) {
  // The entry is stored before the window exists, so the grid has it from the start: eight
  // built-in entries and this one make nine tiles.
  store_->addCustomPlatform("Local", server().url("/"), "my own", "globe", "green");
  show();
  click("tirn-tab-apps");
  std::vector<std::string> grid = shownIds("tirn-grid-");
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_NE(named("tirn-add-any-app"), nullptr);
  EXPECT_TRUE(isShown(named("tirn-add-any-app")));
  Picture picture = snapshotWidget(root(), screenshotPath("home-apps.png"));
  EXPECT_TRUE(near(pixelIn(picture, "tirn-grid-youtube", 0.5, 0.95), 0x140f26)) << "tile surface";
  EXPECT_TRUE(holdsColour(picture, "tirn-tab-apps", 0xc780ff, 6)) << "selected tab";
  // The tolerance is wider for this check than for the match above it, which makes it stricter:
  // even a colour roughly like the selected one would fail on the other tab.
  EXPECT_FALSE(holdsColour(picture, "tirn-tab-home", 0xc780ff, 30)) << "other tab";
  EXPECT_TRUE(holdsColour(picture, "tirn-tab-home", 0x8e8e93, 6)) << "other tab";

  click("tirn-add-any-app");
  EXPECT_TRUE(model_->showAddSheet());
}

TEST_F(HomeScreenTest, TheAddAnyAppTileKeepsItsHeightInAShortGrid) {
  show();
  click("tirn-tab-apps");
  click("tirn-chip-Tools");  // the browser alone, and the tile beside it
  ASSERT_EQ(shownIds("tirn-grid-"), std::vector<std::string>{"browser"});
  snapshotWidget(root(), screenshotPath("home-apps-short-grid.png"));
  // The row is as tall as its taller tile asks, however much page is left.
  auto natural = [](GtkWidget* widget) {
    int height = 0;
    // The height is asked for at the width the tile really has, because text that wraps needs more
    // height in a narrower tile. Only the natural height is wanted, so the other results are
    // passed as null.
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(widget), nullptr, &height, nullptr,
                       nullptr);
    return height;
  };
  GtkWidget* add = named("tirn-add-any-app");
  GtkWidget* browser = named("tirn-grid-browser");
  // If one tile asks for 120 and the other for 96, both must be 120 high. A grid that spread its
  // rows over the free space of the page would make them taller and fail.
  const int row = std::max(natural(add), natural(browser));
  EXPECT_EQ(gtk_widget_get_height(add), row);
  EXPECT_EQ(gtk_widget_get_height(browser), row);
}

TEST_F(HomeScreenTest, AShortcutsRemoteIconShowsInItsRowAndTile) {
  // The icon is served before the window is built. Its parts 1, 0.5 and 0 become 255, about 128
  // and 0, which is the 0xff8000 looked for below; the tolerance of 6 takes up the rounding.
  server().addPage("/notes-icon.png", pngOf(64, 64, 1, 0.5, 0), "image/png");
  configuration_.value.adminShortcuts = {{.id = "notes",
                                          .name = "Notes",
                                          .subtitle = "Shared notes",
                                          .url = server().url("/notes"),
                                          .iconUrl = server().url("/notes-icon.png"),
                                          .category = "Tools"}};
  show();
  click("tirn-chip-Tools");  // the shortcut's row near the top
  // The shortcut follows the built-in entry of the same category, so it is the last row in the
  // list.
  ASSERT_EQ(shownIds("tirn-popular-").back(), "notes");
  ASSERT_TRUE(runUntil([&] { return server().requestCount("/notes-icon.png") == 1; }));
  // Until it loads the row shows the drawn tile; then the orange picture.
  Picture picture;
  // A counted request does not mean that the picture has been decoded and drawn yet. The snapshot
  // is therefore taken anew on each turn, and the file keeps the last one.
  EXPECT_TRUE(runUntil([&] {
    picture = snapshotWidget(root(), screenshotPath("home-hub-remote-icon.png"));
    return holdsColour(picture, "tirn-popular-notes", 0xff8000, 6);
  }));
  // The Apps grid's tile comes from the cache: no second request.
  click("tirn-tab-apps");
  Picture apps;
  EXPECT_TRUE(runUntil([&] {
    apps = snapshotWidget(root(), screenshotPath("home-apps-remote-icon.png"));
    return holdsColour(apps, "tirn-grid-notes", 0xff8000, 6);
  }));
  // The count is checked after the tile has shown the picture, so a second download for the grid
  // would have been seen by now.
  EXPECT_EQ(server().requestCount("/notes-icon.png"), 1);
}

TEST_F(HomeScreenTest, TheShieldPageShowsTheFourCards) {
  // The account state and the shield's message are put into the fakes before show(), so the cards
  // are built with them and need no later update.
  accounts_.signedIn = true;
  accounts_.email = "me@example.com";
  dns_.message = "Shield is off";
  show();
  click("tirn-tab-shield");
  for (const char* card : {"tirn-account-card", "tirn-privacy-card", "tirn-dns-card", "tirn-update-card"}) {
    SCOPED_TRACE(card);
    ASSERT_NE(named(card), nullptr);
    EXPECT_TRUE(isShown(named(card)));
  }
  EXPECT_FALSE(isShown(named("tirn-rows-popular")));

  // The switch asks the shield; it moves only when the shield says so.
  GtkWidget* dnsSwitch = named("tirn-dns-switch");
  // The switch is activated directly, because the click helper waits for a signal only on buttons.
  // The test waits for the request to reach the shield instead.
  gtk_widget_activate(dnsSwitch);
  EXPECT_TRUE(runUntil([&] { return !dns_.requests.empty(); }));
  drainMainContext();
  EXPECT_EQ(dns_.requests, std::vector<bool>{true});
  // The tap has been passed on, but nothing has been published yet, so the switch must still be
  // off. It turns only after the call below it.
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(dnsSwitch)));
  dns_.publish(true);
  drainMainContext();
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(dnsSwitch)));

  click("tirn-copy-link");
  EXPECT_EQ(clipboard_.text, std::optional<std::string>("https://updates.example"));
  click("tirn-install-page");
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://updates.example"});
  EXPECT_EQ(gtk_widget_get_width(GTK_WIDGET(window_)), home::kHomeWindowWidth) << "the cards fit the window";
  Picture picture = snapshotWidget(root(), screenshotPath("home-shield.png"));
  EXPECT_TRUE(near(pixelIn(picture, "tirn-privacy-card", 0.5, 0.97), 0x140f26)) << "card surface";
}

// What the DNS switch shows, everywhere a user or a reader can see it: its
// handle, its track and its accessible state are the shield's published
// state, never the tap that asked for a change, and the status line agrees.
TEST_F(HomeScreenTest, TheDnsSwitchShowsTheShieldsStateOnly) {
  // Each case is a start state, a tap and its outcome. In "on, answer pending" the shield starts
  // on and the tap asks for off; the switch stays on until false is published, then turns off. An
  // empty later answer means that nothing is published after the tap.
  struct Case {
    const char* name;
    bool startsOn;
    bool answersAtOnce;
    bool onAfterTap;
    std::optional<bool> laterAnswer;  // what the shield publishes afterwards
  };
  const std::vector<Case> cases = {
      {"off, answer pending", false, false, false, true},
      {"off, answered at once", false, true, true, std::nullopt},
      {"on, answer pending", true, false, true, false},
      {"off, the shield stays off", false, false, false, false},
  };
  // The window is built once, in the first case, after that case's state was published. The later
  // cases reuse it and so also test the change from the state the case before left behind.
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answering at once is switched off and the old requests are dropped before the start state is
    // published, so nothing from the previous case can be mistaken for this one's tap.
    dns_.answerAtOnce = false;
    dns_.requests.clear();
    dns_.publish(c.startsOn);
    if (first) {
      show();
      click("tirn-tab-shield");
      first = false;
    }
    drainMainContext();
    GtkWidget* dnsSwitch = named("tirn-dns-switch");
    ASSERT_NE(dnsSwitch, nullptr);
    auto expectShows = [&](bool on, const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(gtk_switch_get_active(GTK_SWITCH(dnsSwitch)), on) << "handle";
      // GTK keeps the handle and the track as two separate properties of a switch, which is how it
      // allows for a change that is still pending. They can differ, so both are compared.
      EXPECT_EQ(gtk_switch_get_state(GTK_SWITCH(dnsSwitch)), on) << "track";
      EXPECT_EQ(gtk_test_accessible_check_state(GTK_ACCESSIBLE(dnsSwitch), GTK_ACCESSIBLE_STATE_CHECKED, on), nullptr)
          << "accessible state";
      EXPECT_EQ(gtk_label_get_text(GTK_LABEL(named("tirn-dns-status"))), dns_.message) << "status line";
      EXPECT_EQ(dns_.enabled, on) << "shield";
    };
    expectShows(c.startsOn, "before the tap");

    dns_.answerAtOnce = c.answersAtOnce;
    gtk_widget_activate(dnsSwitch);
    EXPECT_TRUE(runUntil([&] { return !dns_.requests.empty(); }));
    drainMainContext();
    // Exactly one request is expected, for the opposite of the start state. A switch that asked
    // again when the published state came in would show up as a second entry.
    EXPECT_EQ(dns_.requests, std::vector<bool>{!c.startsOn});
    expectShows(c.onAfterTap, "after the tap");

    // The last case publishes the state the shield already had. The switch must then remain where
    // it was, even though a tap had asked for something else.
    if (c.laterAnswer) {
      dns_.publish(*c.laterAnswer);
      drainMainContext();
      expectShows(*c.laterAnswer, "after the answer");
    }
  }
}

TEST_F(HomeScreenTest, TheCarouselTurnsWithTheClock) {
  // Only the third poster has a button, so a click on it later works only if the carousel really
  // holds that page.
  configuration_.value.posters = {{.id = "a", .title = "First"}, {.id = "b", .title = "Second"},
                                  {.id = "c", .title = "Third", .showButton = true, .buttonText = "Open Reddit",
                                   .buttonLink = "tirn://open/reddit"}};
  show();
  home::PosterCarouselView* carousel = home::HomeHubViewProbe::carousel(*home::HomeFrameProbe::hub(*frame_));
  ASSERT_NE(carousel, nullptr);
  AdwCarousel* pages = home::PosterCarouselViewProbe::carousel(*carousel);
  EXPECT_EQ(home::PosterCarouselViewProbe::model(*carousel).displayed().size(), 3u);
  EXPECT_FLOAT_EQ(boundsIn(gtk_widget_get_parent(GTK_WIDGET(pages)), root()).size.height, 152)
      << "outlined pages";
  // The test clock moves five seconds without any waiting, and the index changes right away. The
  // widget's slide to the new page runs in real time, so its position is waited for below.
  clock_.advance(std::chrono::milliseconds(5000));
  EXPECT_EQ(home::PosterCarouselViewProbe::model(*carousel).currentIndex(), 1u);
  // The position is a fraction while the pages slide, so arrival is taken as being within 0.01 of
  // the page's number.
  EXPECT_TRUE(runUntil([&] { return std::abs(adw_carousel_get_position(pages) - 1.0) < 0.01; }));
  clock_.advance(std::chrono::milliseconds(5000));
  EXPECT_TRUE(runUntil([&] { return std::abs(adw_carousel_get_position(pages) - 2.0) < 0.01; }));
  snapshotWidget(root(), screenshotPath("home-carousel.png"));
  click("tirn-poster-button");
  EXPECT_EQ(model_->selectedPlatform()->id, "reddit");
}

TEST_F(HomeScreenTest, ADeepLinkOpensItsPlatform) {
  server().addPage("/site", "<!doctype html><title>local site</title><body style='background:#fff'>hi</body>");
  store_->addCustomPlatform("Local", server().url("/site"), "", "globe", "green");
  // The store gives the new entry its id, so the test reads it back from the end of the list,
  // where added entries go.
  std::string id = store_->platforms.get().back().id;
  show();
  router_.handle("tirn://open/" + id);
  drainMainContext();
  ASSERT_TRUE(model_->selectedPlatform().has_value());
  EXPECT_EQ(model_->selectedPlatform()->id, id);
  auto views = findAllOfType(root(), WEBKIT_TYPE_WEB_VIEW);
  // Only the platform that was opened has a web view; the other entries must not have made one in
  // advance.
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(isShown(views[0]));
  ASSERT_TRUE(waitForLoadFinished(WEBKIT_WEB_VIEW(views[0])));
  EXPECT_EQ(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(views[0])), server().url("/site"));
  // The address reaches the model through a notification from the view, so it may come later than
  // the end of the load.
  EXPECT_TRUE(runUntil([&] { return model_->currentURLString() == server().url("/site"); }));
  EXPECT_FALSE(isShown(named("tirn-home-hub")));

  // The way home: the orb's menu, "Switch App / Home".
  home::OrbControls& orb =
      home::AppWorkspaceViewProbe::controls(*home::HomeWorkspacesProbe::appWorkspace(*workspaces_));
  gtk_widget_activate(orb.orb());
  // The orb is activated and not clicked by the helper, so its click comes later; the test waits
  // for the model to say that the menu is open before it uses a row.
  ASSERT_TRUE(runUntil([&] { return model_->showAppMenu(); }));
  gtk_widget_activate(home::OrbControlsProbe::rowButtons(orb).front());
  ASSERT_TRUE(runUntil([&] { return !model_->showAppMenu(); }));
  drainMainContext();
  EXPECT_FALSE(model_->selectedPlatform().has_value());
  EXPECT_TRUE(isShown(named("tirn-home-hub")));
}

}  // namespace
}  // namespace tirn::testing

namespace tirn::testing {
namespace {

TEST_F(HomeScreenTest, TheLoadIndicatorFollowsTheProgressAndTakesNoInput) {
  // No home window is made in this test, so the theme has to be installed here for the colours to
  // be right.
  home::installHomeTheme();
  platform::Published<double> progress{0.0};
  GtkWidget* holder = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(holder), 420, 300);
  // The overlay follows the published progress, which is declared earlier in the test and outlives
  // the window that takes the overlay as its child.
  screens::LoadIndicatorOverlay* overlay = screens::LoadIndicatorOverlay::create("Reddit", progress);
  gtk_window_set_child(GTK_WINDOW(holder), overlay->widget());
  gtk_window_present(GTK_WINDOW(holder));
  ASSERT_TRUE(runUntil([&] { return gtk_widget_get_mapped(overlay->widget()); }));
  struct Case {
    double progress;
    bool bar, capsule;
  };
  // The values sit at the edges. At 0.01 nothing shows, and just above it both parts do; at 0.55
  // the capsule is gone while the bar stays, and at 0.99 the bar has gone too.
  for (const Case& c : std::vector<Case>{{0.01, false, false}, {0.011, true, true}, {0.55, true, false}, {0.99, false, false}}) {
    SCOPED_TRACE(c.progress);
    progress.set(c.progress);
    // The visibility is read straight after the value is set, without running the main loop, so
    // the overlay has to react within the call.
    EXPECT_EQ(gtk_widget_get_visible(testing::findByName(overlay->widget(), "tirn-load-bar")), c.bar);
    EXPECT_EQ(gtk_widget_get_visible(testing::findByName(overlay->widget(), "tirn-load-capsule")), c.capsule);
  }
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(testing::findByName(overlay->widget(), "tirn-load-text")))), "Opening Reddit...");
  EXPECT_FALSE(gtk_widget_get_can_target(overlay->widget()));
  // The last case left both parts hidden, so the progress goes back to a value at which the bar
  // and the capsule can be photographed together.
  progress.set(0.3);
  drainMainContext();
  Picture picture = snapshotWidget(overlay->widget(), screenshotPath("load-indicator.png"));
  EXPECT_TRUE(near(picture.at(2, 1), 0x8538f5, 24)) << "bar start";
  // The capsule: (0.08, 0.05, 0.16) at 0.92 over the dark window.
  bool capsule = false;
  // The scan runs along one row until it meets the capsule's surface between its text. Red comes
  // to 0.08 * 0.92 * 255, about 19, plus a little from the window behind, which is near the 0x14
  // (20) looked for.
  for (int x = 100; x < 320 && !capsule; ++x) capsule = near(picture.at(x, 138), 0x140d29, 8);
  EXPECT_TRUE(capsule) << "capsule " << picture.at(118, 138).r << "," << picture.at(118, 138).g << ","
                       << picture.at(118, 138).b;
  // The window takes the overlay with it, and that has to happen before the progress it follows
  // goes out of scope.
  gtk_window_destroy(GTK_WINDOW(holder));
}

// The home screen as the composition root makes it.
class HomeScreenWiringTest : public HomeScreenTest {};

// This test uses the fixture's store, router and services but never calls show(). The home screen
// builds its own model and window here, which is what is being tested.
TEST_F(HomeScreenWiringTest, LinksAndMinimizeRequestsReachTheModel) {
  server().addPage("/site", "<!doctype html><title>local site</title>");
  store_->addCustomPlatform("Local", server().url("/site"), "", "globe", "green");
  const std::string id = store_->platforms.get().back().id;
  // The notification center and the scheduler are declared before the screen, so they are
  // destroyed after it.
  platform::NotificationCenter notifications;
  screens::MainLoopScheduler scheduler;
  // The router has to keep a link that arrives while nobody is listening and deliver it once the
  // screen is there.
  router_.handle("tirn://open/" + id);  // before the window exists
  home::HomeScreen screen(nullptr, {.store = *store_,
                                    .router = router_,
                                    .pool = *pool_,
                                    .blockingViews = services_->context(),
                                    .userDefaults = *defaults_,
                                    .scheduler = scheduler,
                                    .images = pictures_.images,
                                    .icons = pictures_.icons,
                                    .notifications = &notifications});
  screen.present();
  // The kept link is handled some time after the window is presented, so the selection is waited
  // for.
  ASSERT_TRUE(runUntil([&] { return home::HomeScreenProbe::model(screen).selectedPlatform().has_value(); }));
  EXPECT_EQ(home::HomeScreenProbe::model(screen).selectedPlatform()->id, id);
  int width = 0, height = 0;
  gtk_window_get_default_size(screen.window(), &width, &height);
  EXPECT_EQ(width, 420);
  EXPECT_EQ(height, 860);

  notifications.post("TavixMinimizeMediaNotification", id);
  // Posting runs the observers before it returns, so the change can be checked at once. The
  // platform leaves the selection and becomes the minimized one in a single step.
  EXPECT_FALSE(home::HomeScreenProbe::model(screen).selectedPlatform().has_value());
  EXPECT_EQ(home::HomeScreenProbe::model(screen).minimizedMediaPlatform()->id, id);
}

}  // namespace
}  // namespace tirn::testing
