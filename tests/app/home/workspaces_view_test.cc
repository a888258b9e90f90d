// The workspaces in a real window under Xvfb: real blocking web views from
// the real pool (with the runtime's services as the composition root makes
// them), fixture pages from the test server, the real home model over
// recording fakes of the services that are not local, and the real popup
// sheet. Screenshots go into the build directory.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/home/home_workspaces.h"
#include "app/home/home_runtime_services.h"
#include "app/home/media_pool_adapter.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/screens/profile_state.h"
#include "app/screens/screen_services.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/home_probes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/app/runtime/blocking_services_support.h"
#include "tests/app/screens/screens_probes_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {
namespace {

using home::HomeWorkspaces;
using runtime::TirnPlatform;

void saveScreenshot(GtkWidget* widget, const std::string& name) {
  const std::string path = screenshotPath(name + ".png");
  // An old picture is removed first, so that finding the file below proves it was written by this
  // run.
  g_remove(path.c_str());
  EXPECT_FALSE(snapshotWidget(widget, path).empty()) << name;
  EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << path;
}

// The widget's allocation (border box) in its parent, which is `reference`.
graphene_rect_t boundsIn(GtkWidget* widget, GtkWidget* reference) {
  // GTK gives an allocation relative to the parent, so the numbers are in `reference` coordinates
  // only when the two are parent and child. Within this namespace the function hides the helper of
  // the same name in screenshot_support.h, which has no such rule.
  EXPECT_EQ(gtk_widget_get_parent(widget), reference);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return GRAPHENE_RECT_INIT(static_cast<float>(allocation.x), static_cast<float>(allocation.y),
                            static_cast<float>(allocation.width), static_cast<float>(allocation.height));
}

// The condition never holds, so this runs the main loop for the full 150 ms; layout and
// notifications are worked off before a test measures anything.
void settle() { runUntil([] { return false; }, std::chrono::milliseconds(150)); }

// Counts seconds in script from its load on; each load draws a new id.
constexpr const char kMediaPage[] = R"html(<!doctype html><html><head><title>media</title></head>
<body style="margin:0;background:#281050;color:white;font:40px sans-serif">
<div id=t>0</div><div style="height:60px;background:linear-gradient(90deg,#f33,#33f)"></div>
<script>
window.loadId = Math.random(); window.seconds = 0;
setInterval(() => { window.seconds++; document.getElementById('t').textContent = 'playing ' + window.seconds; }, 1000);
</script></body></html>)html";

constexpr const char kSitePage[] = R"html(<!doctype html><html><body style="margin:0;background:#123;color:#fff;font:20px sans-serif">
<h1>Site</h1><p>A platform page.</p></body></html>)html";

// Members are destroyed from last to first, so each one is declared after those it is built on:
// defaults_ comes first, the pool's owner services_ before both adapters, and model_ before
// workspaces_. A new member has to take its place in that order.
class WorkspacesViewTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    server().addPage("/media", kMediaPage);
    server().addPage("/site", kSitePage);
    server().addPage("/other", kSitePage);
    server().addPage("/popup", "<!doctype html><title>popup</title><body style='background:#fff'>Sign in here</body>");
    defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
    store_ = std::make_unique<runtime::PlatformStore>(*defaults_);
    services_ = std::make_unique<BlockingServices>(profile(), session(), *defaults_, server().url("/"));
    pool_ = &services_->pool();
    homePool_ = std::make_unique<home::WebViewPoolAdapter>(*pool_);
    media_ = std::make_unique<home::WebViewMediaPool>(*pool_);
    model_ = std::make_unique<home::HomeModel>(home::HomeServices{*store_, router_, configuration_, updates_, dns_,
                                                                  accounts_, *homePool_, opener_, clipboard_,
                                                                  scheduler_, settings_});
    // The frame: a stand-in hub under the workspaces, the media layer and
    // the sheets over them.
    gtk_window_set_default_size(window().window(), 390, 844);
    overlay_ = gtk_overlay_new();
    gtk_widget_set_size_request(overlay_, 390, 844);
    content_ = gtk_stack_new();
    GtkWidget* hub = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_add_css_class(hub, "browser-workspace");
    GtkWidget* title = gtk_label_new("Home hub");
    gtk_widget_add_css_class(title, "browser-heading");
    gtk_widget_set_margin_top(title, 60);
    gtk_box_append(GTK_BOX(hub), title);
    gtk_stack_add_named(GTK_STACK(content_), hub, "hub");
    gtk_overlay_set_child(GTK_OVERLAY(overlay_), content_);
    window().add(overlay_);
    workspaces_ =
        std::make_unique<HomeWorkspaces>(home::HomeWorkspacesServices{*model_, services_->context(), *media_});
    gtk_stack_add_named(GTK_STACK(content_), workspaces_->mainContent(), "workspace");
    // The player becomes a direct child of the overlay, which is what the tests rely on when they
    // measure it against `overlay_`.
    workspaces_->attachMediaLayer(GTK_OVERLAY(overlay_));
    settingsProfile_ = std::make_unique<home::UserDefaultsHomeSettings>(*defaults_);
    // From here on each change the model reports also switches the stack's page; it is registered
    // after the "workspace" page exists, because showMain() picks pages by name.
    followMain_ = model_->observe([this] { showMain(); });
    gtk_window_present(window().window());
    settle();
  }

  void TearDown() override {
    // Taken down in the reverse order of use: the subscription goes first because showMain() reads
    // the model, then the views, the model under them and the services with the pool. The base
    // class comes last, since the profile and the session it provides were given to the services.
    followMain_.cancel();
    workspaces_.reset();
    model_.reset();
    services_.reset();
    WebViewTest::TearDown();
  }

  void showMain() {
    // Everything that isn't the hub shows the workspace page, media platforms too; there the media
    // layer lies over it.
    gtk_stack_set_visible_child_name(GTK_STACK(content_),
                                     model_->mainContent() == home::MainContent::kHub ? "hub" : "workspace");
  }

  TirnPlatform entry(const std::string& id) const {
    for (const TirnPlatform& platform : store_->platforms.get()) {
      if (platform.id == id) return platform;
    }
    ADD_FAILURE() << "no entry " << id;
    return {};
  }
  std::optional<platform::Url> local(const std::string& path) const { return platform::Url::parse(server().url(path)); }
  // The base accessor isn't const, while local() is, hence the cast; naming the base class keeps
  // the call from reaching this function again.
  LocalHttpServer& server() const { return const_cast<WorkspacesViewTest*>(this)->WebViewTest::server(); }

  void clickButton(GtkWidget* button) {
    // Raises the signal directly, so no pointer position or focus is involved, and then waits,
    // because the click's effects on layout come with later turns of the main loop.
    g_signal_emit_by_name(button, "clicked");
    settle();
  }

  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<runtime::PlatformStore> store_;
  runtime::AppDeepLinkRouter router_;
  FakeConfiguration configuration_;
  FakeUpdates updates_;
  FakeDnsShield dns_;
  FakeAccounts accounts_;
  FakeOpener opener_;
  FakeClipboard clipboard_;
  FakeScheduler scheduler_;
  FakeSettings settings_;
  std::unique_ptr<BlockingServices> services_;
  runtime::WebViewPool* pool_ = nullptr;
  std::unique_ptr<home::WebViewPoolAdapter> homePool_;
  std::unique_ptr<home::WebViewMediaPool> media_;
  std::unique_ptr<home::HomeModel> model_;
  std::unique_ptr<home::UserDefaultsHomeSettings> settingsProfile_;
  std::unique_ptr<HomeWorkspaces> workspaces_;
  GtkWidget* overlay_ = nullptr;
  GtkWidget* content_ = nullptr;
  platform::Subscription followMain_;
};

TEST_F(WorkspacesViewTest, TheMediaPlayerShrinksAndGrowsWithoutReloading) {
  // Counters raised earlier, in another platform's workspace.
  model_->openPlatform(entry("reddit"), local("/site"));
  ASSERT_TRUE(waitForLoadFinished(pool_->webView("reddit")));
  // Both counters now stand above zero, so the youtube view opened next would reload or step back
  // if it took them for its own.
  model_->requestReload();
  model_->requestGoBack();
  settle();
  ASSERT_TRUE(waitForLoadFinished(pool_->webView("reddit")));

  model_->openPlatform(entry("youtube"), local("/media"));
  settle();
  WebKitWebView* view = pool_->webView("youtube");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitForLoadFinished(view));
  ASSERT_TRUE(waitForScript(view, "window.seconds >= 1"));
  // Drawn at random for each load, so finding the same id at the end proves that the page was not
  // loaded anew.
  const std::string loadId = evaluate(view, "String(window.loadId)").string.value_or("");
  GtkWidget* player = home::MediaLayerViewProbe::player(home::HomeWorkspacesProbe::mediaLayerView(*workspaces_));
  graphene_rect_t full = boundsIn(player, overlay_);
  EXPECT_EQ(full.size.width, 390);
  EXPECT_EQ(full.size.height, 844);

  // Mini over the hub: 192 x 108, 12 from the trailing edge, 76 from the bottom.
  model_->goHome();
  settle();
  graphene_rect_t mini = boundsIn(player, overlay_);
  EXPECT_EQ(mini.size.width, 192);
  EXPECT_EQ(mini.size.height, 108);
  EXPECT_EQ(mini.origin.x, 390 - 12 - 192);
  EXPECT_EQ(mini.origin.y, 844 - 76 - 108);
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(view)), gtk_widget_get_first_child(player));  // the same view
  // The count has to go on in the small player, from the 1 seen before; a page suspended by the
  // move would stay below 3.
  ASSERT_TRUE(waitForScript(view, "window.seconds >= 3"));
  runUntil([] { return false; }, std::chrono::milliseconds(400));
  saveScreenshot(GTK_WIDGET(window().window()), "workspaces_mini_player_over_hub");

  // Over another workspace it sits 16 from the bottom; a reload there is
  // that page's, not the player's.
  model_->openPlatform(entry("reddit"));
  settle();
  EXPECT_EQ(boundsIn(player, overlay_).origin.y, 844 - 16 - 108);
  model_->requestReload();
  // Both requests are meant for reddit, which is open behind the player; the checks at the end of
  // this test look for traces of them in youtube's view.
  model_->toggleDesktopMode();
  settle();

  // Drag it twice: the second drag starts where the first left it.
  GtkGesture* drag = home::MediaLayerViewProbe::miniDrag(home::HomeWorkspacesProbe::mediaLayerView(*workspaces_));
  graphene_rect_t at = boundsIn(player, overlay_);
  auto dragBy = [&](double dx, double dy) {
    // Measured anew for each drag, because the player has moved since the last one. The updates
    // are totals from the starting point, so the second one replaces the half-way one: -50 moves
    // by 50, not by 75.
    graphene_rect_t now = boundsIn(player, overlay_);
    g_signal_emit_by_name(drag, "drag-begin", now.origin.x + 20.0, now.origin.y + 60.0);
    g_signal_emit_by_name(drag, "drag-update", dx / 2, dy / 2);
    g_signal_emit_by_name(drag, "drag-update", dx, dy);
    g_signal_emit_by_name(drag, "drag-end", dx, dy);
    settle();
  };
  dragBy(-50, -100);
  dragBy(-20, -30);
  graphene_rect_t moved = boundsIn(player, overlay_);
  EXPECT_EQ(moved.origin.x, at.origin.x - 70);
  EXPECT_EQ(moved.origin.y, at.origin.y - 130);

  // Full again through the expand button.
  clickButton(home::MediaLayerViewProbe::buttons(home::HomeWorkspacesProbe::mediaLayerView(*workspaces_))[2]);
  EXPECT_TRUE(home::HomeWorkspacesProbe::mediaLayer(*workspaces_).isFullScreen());
  EXPECT_EQ(boundsIn(player, overlay_).size.width, 390);
  // Leaves time for an unwanted reload to start; checked at once, the next lines could pass too
  // early.
  runUntil([] { return false; }, std::chrono::milliseconds(600));
  EXPECT_FALSE(webkit_web_view_is_loading(view));
  // The two fallbacks differ, "" before and "?" here, so scripts that fail both times can't
  // compare equal.
  EXPECT_EQ(evaluate(view, "String(window.loadId)").string.value_or("?"), loadId);
  EXPECT_GE(std::stoi(evaluate(view, "String(window.seconds)").string.value_or("0")), 3);
  EXPECT_EQ(server().requestCount("/media"), 1);
  EXPECT_EQ(std::string(webkit_settings_get_user_agent(webkit_web_view_get_settings(view))).find("Mobile") !=
                std::string::npos,
            true);  // reddit's desktop mode stayed reddit's

  // Close removes it from the pool.
  model_->goHome();
  settle();
  clickButton(home::MediaLayerViewProbe::buttons(home::HomeWorkspacesProbe::mediaLayerView(*workspaces_))[3]);
  EXPECT_EQ(pool_->webView("youtube"), nullptr);
  EXPECT_FALSE(home::HomeWorkspacesProbe::mediaLayer(*workspaces_).platform().has_value());
  EXPECT_FALSE(gtk_widget_get_visible(player));
}

TEST_F(WorkspacesViewTest, TheOrbTapsDragsAndOpensItsMenu) {
  model_->openPlatform(entry("instagram"), local("/site"));
  settle();
  home::AppWorkspaceView* app = home::HomeWorkspacesProbe::appWorkspace(*workspaces_);
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(waitForLoadFinished(home::AppWorkspaceViewProbe::webView(*app)));
  home::OrbControls& controls = home::AppWorkspaceViewProbe::controls(*app);
  GtkWidget* workspace = app->widget();
  graphene_rect_t orb = boundsIn(controls.orb(), workspace);
  EXPECT_EQ(orb.origin.x, 280);
  // Vertical offsets are counted from the middle of the workspace to the orb's centre. The orb is
  // 48 high, so its centre is 24 below its top, at 422 + 220 = 642.
  EXPECT_EQ(orb.origin.y + 24, 844 / 2 + 220);

  struct Step {
    const char* name;
    double dx, dy;
    double x, y;  // the orb's leading edge and centre offset afterwards
  };
  // Each step starts where the last one ended. A move of 4 and 3 is 5 long, under the limit of 6;
  // then 280 - 100 = 180, 180 + 900 stops at 330, and 330 - 900 stops at 8. Vertically 170 + 900
  // stops at 337.6 and 100 less is 237.6, written without the fraction since allocations are whole
  // numbers.
  const std::vector<Step> steps = {
      {"a small move is no drag", 4, 3, 280, 220},
      {"a drag", -100, -50, 180, 170},
      {"past the trailing edge and the bottom", 900, 900, 330, 337},
      {"from the clamp, past the leading edge", -900, -100, 8, 237},
  };
  GtkGesture* drag = home::OrbControlsProbe::orbDrag(controls);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    graphene_rect_t now = boundsIn(controls.orb(), workspace);
    g_signal_emit_by_name(drag, "drag-begin", now.origin.x + 24.0, now.origin.y + 24.0);
    g_signal_emit_by_name(drag, "drag-update", step.dx, step.dy);
    g_signal_emit_by_name(drag, "drag-end", step.dx, step.dy);
    settle();
    graphene_rect_t after = boundsIn(controls.orb(), workspace);
    EXPECT_NEAR(after.origin.x, step.x, 1);
    EXPECT_NEAR(after.origin.y + 24 - 422, step.y, 1);
  }
  // Even the small move must not open the menu here: these are signals of the drag gesture alone,
  // and opening hangs on the button's click.
  EXPECT_FALSE(model_->showAppMenu());

  // A tap opens the menu: five rows for an ordinary platform.
  clickButton(controls.orb());
  EXPECT_TRUE(model_->showAppMenu());
  EXPECT_TRUE(gtk_widget_get_visible(controls.panel()));
  ASSERT_EQ(home::OrbControlsProbe::rowButtons(controls).size(), 5u);
  saveScreenshot(GTK_WIDGET(window().window()), "workspaces_app_mode_orb_menu");
  // Titles wider than the panel take a second line, broken at a space only
  // ("Sign-Up" stays whole); none is cut.
  for (GtkWidget* button : home::OrbControlsProbe::rowButtons(controls)) {
    std::vector<GtkWidget*> labels = findAllOfType(button, GTK_TYPE_LABEL);
    ASSERT_EQ(labels.size(), 1u);
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(labels[0]));
    const std::string text = gtk_label_get_text(GTK_LABEL(labels[0]));
    SCOPED_TRACE(text);
    EXPECT_FALSE(pango_layout_is_ellipsized(layout));
    EXPECT_LE(pango_layout_get_line_count(layout), 2);
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
      // start_index counts bytes, as does the index into `text`, so the byte before it is the last
      // one of the previous line. The first line starts at 0 and has nothing before it.
      const int start = static_cast<PangoLayoutLine*>(line->data)->start_index;
      if (start > 0) EXPECT_EQ(text[start - 1], ' ') << "a line starts at " << start;
    }
  }
  // The orb's glow: under the orb the page is tinted violet, farther off it
  // is not.
  {
    Picture picture = snapshotWidget(workspace);
    graphene_rect_t at = boundsIn(controls.orb(), workspace);
    // Two probes in one column under the orb's centre: 3 pixels below its lower edge, where the
    // glow falls, and 30 further down. Comparing them, rather than testing fixed colours, leaves
    // the page's own background out of it.
    const int cx = static_cast<int>(at.origin.x + 24), below = static_cast<int>(at.origin.y + 48 + 3);
    Picture::Pixel glow = picture.at(cx, below), away = picture.at(cx, below + 30);
    EXPECT_GT(glow.b - away.b, 25) << "blue under the orb";
    EXPECT_GT(glow.r - away.r, 15) << "red under the orb";
    EXPECT_GT(glow.b, glow.g + 40) << "violet, not gray";
  }
  // The desktop row, then the next opening names the other mode.
  clickButton(home::OrbControlsProbe::rowButtons(controls)[3]);
  EXPECT_FALSE(model_->showAppMenu());
  EXPECT_TRUE(model_->isDesktopMode());
  clickButton(controls.orb());
  GtkWidget* row = home::OrbControlsProbe::rowButtons(controls)[3];
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(gtk_widget_get_last_child(gtk_button_get_child(GTK_BUTTON(row)))))),
            "Mobile Layout");
  // The backdrop closes it.
  model_->setShowAppMenu(false);
  settle();
  EXPECT_FALSE(gtk_widget_get_visible(controls.panel()));

  // The media platform's controls over its full-screen player: seven rows,
  // at the orb's shared place.
  graphene_rect_t rest = boundsIn(controls.orb(), workspace);
  model_->openPlatform(entry("youtube"), local("/media"));
  settle();
  home::OrbControls* media =
      home::MediaLayerViewProbe::controls(home::HomeWorkspacesProbe::mediaLayerView(*workspaces_));
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(home::OrbControlsProbe::rowButtons(*media).size(), 7u);
  // Measured in the overlay, while `rest` was measured in the workspace; the two agree because
  // both orbs use one shared place and both parents start at the same corner.
  graphene_rect_t shared = boundsIn(media->orb(), overlay_);
  EXPECT_EQ(shared.origin.x, rest.origin.x);
  EXPECT_EQ(shared.origin.y, rest.origin.y);
  // "Minimize Mini Player" sends it to the corner.
  clickButton(home::OrbControlsProbe::rowButtons(*media)[0]);
  EXPECT_TRUE(home::HomeWorkspacesProbe::mediaLayer(*workspaces_).isMini());
  // In mini mode the layer has no orb controls at all, so `media` must not be used past this
  // point.
  EXPECT_EQ(home::MediaLayerViewProbe::controls(home::HomeWorkspacesProbe::mediaLayerView(*workspaces_)), nullptr);
}

TEST_F(WorkspacesViewTest, ThePrivateBrowserSearchesOpensAddressesAndKeepsNothing) {
  // The browser's view, made beforehand so that it never leaves the
  // machine: navigations elsewhere are recorded and refused.
  std::vector<std::string> refused;
  platform::WebViewPtr browserView = platform::createWebView(session());
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast; that is
  // why the list comes in through `data` and not through a capture.
  auto onPolicy = +[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer data) -> gboolean {
    // FALSE leaves the decision to WebKit, TRUE says that it has been made here. Only addresses of
    // the local test server get through; each other navigation is written down and ignored.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri.rfind("http://127.0.0.1", 0) == 0) return FALSE;
    static_cast<std::vector<std::string>*>(data)->push_back(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  };
  g_signal_connect(browserView.get(), "decide-policy", G_CALLBACK(onPolicy), &refused);
  // Has to come before the platform is opened, so that the workspace finds this view under the id
  // "browser" and shows it with the handler connected.
  pool_->store(browserView.get(), "browser");

  model_->openPlatform(entry("browser"));
  settle();
  home::BrowserWorkspaceView* browser = workspaces_->browserWorkspace();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(home::BrowserWorkspaceViewProbe::showingStartPage(*browser));
  saveScreenshot(GTK_WIDGET(window().window()), "workspaces_browser_start_page");

  // A query opens the search address.
  gtk_editable_set_text(home::BrowserWorkspaceViewProbe::searchField(*browser), "  zebrafinch marmalade ");
  EXPECT_EQ(model_->browserSearchDraft(), "  zebrafinch marmalade ");
  g_signal_emit_by_name(home::BrowserWorkspaceViewProbe::searchField(*browser), "activate");
  settle();
  EXPECT_FALSE(home::BrowserWorkspaceViewProbe::showingStartPage(*browser));
  EXPECT_EQ(std::string(gtk_editable_get_text(home::BrowserWorkspaceViewProbe::searchField(*browser))), "");
  // The navigation starts in a later turn of the main loop, so its address is waited for; the
  // search address shows the spaces at the ends trimmed and the one inside as %20.
  ASSERT_TRUE(runUntil([&] { return !refused.empty(); }));
  EXPECT_EQ(refused.back(), "https://www.mojeek.com/search?q=zebrafinch%20marmalade");
  GtkEditable* address = home::BrowserWorkspaceViewProbe::addressField(*browser);
  EXPECT_EQ(std::string(gtk_editable_get_text(address)), refused.back());

  // A dotted name opens https.
  gtk_editable_set_text(address, "quokkaexample.org");
  g_signal_emit_by_name(address, "activate");
  ASSERT_TRUE(runUntil([&] { return refused.size() == 2; }));
  EXPECT_EQ(refused.back(), "https://quokkaexample.org/");

  // A local page, then back: back in the page while it has history, then
  // to the start page.
  model_->launchBrowserQuery(server().url("/site"));
  // The address is null until a first page has been taken up, hence the check before the string is
  // made.
  ASSERT_TRUE(runUntil([&] { return webkit_web_view_get_uri(browserView.get()) &&
                                    std::string(webkit_web_view_get_uri(browserView.get())) == server().url("/site"); }));
  ASSERT_TRUE(waitForLoadFinished(browserView.get()));
  model_->launchBrowserQuery(server().url("/other"));
  // Turns true once the second page has joined the history, which the back button needs; clicking
  // earlier would lead to the start page instead.
  ASSERT_TRUE(runUntil([&] { return webkit_web_view_can_go_back(browserView.get()); }));
  ASSERT_TRUE(waitForLoadFinished(browserView.get()));
  clickButton(home::BrowserWorkspaceViewProbe::backButton(*browser));
  ASSERT_TRUE(runUntil([&] { return std::string(webkit_web_view_get_uri(browserView.get())) == server().url("/site"); }));
  ASSERT_TRUE(waitForLoadFinished(browserView.get()));
  EXPECT_FALSE(home::BrowserWorkspaceViewProbe::showingStartPage(*browser));
  // Guards the next click: with any history left the button would step back in the page, and the
  // way to the start page would not be tested.
  ASSERT_FALSE(webkit_web_view_can_go_back(browserView.get()));
  clickButton(home::BrowserWorkspaceViewProbe::backButton(*browser));
  EXPECT_TRUE(home::BrowserWorkspaceViewProbe::showingStartPage(*browser));

  // The desktop button shows the mode in force.
  model_->launchBrowserQuery(server().url("/site"));
  settle();
  clickButton(home::BrowserWorkspaceViewProbe::desktopButton(*browser));
  EXPECT_TRUE(model_->isDesktopMode());

  // The capsule leaves for the hub's shield page.
  model_->showBrowserSearchHome();
  settle();
  clickButton(home::BrowserWorkspaceViewProbe::capsule(*browser));
  EXPECT_FALSE(model_->selectedPlatform().has_value());
  EXPECT_EQ(model_->selectedTab(), "shield");

  // Nothing Tirn wrote holds the typed words (WebKit's own stores aside:
  // they sit in the web session's folders, not in Tirn's files).
  settingsProfile_->setProfileName("someone");  // Tirn's own defaults file exists
  store_->saveCustom();
  for (const auto& folder : {profile().root() + "/config", profile().root() + "/data"}) {
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
      if (!file.is_regular_file()) continue;
      const std::string path = file.path().string();
      std::ifstream in(path, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      SCOPED_TRACE(path);
      // The typed words are unusual ones, so a match in a file would point to the browser; reading
      // the bytes whole also finds them inside binary files.
      EXPECT_EQ(bytes.str().find("zebrafinch"), std::string::npos);
      EXPECT_EQ(bytes.str().find("marmalade"), std::string::npos);
      EXPECT_EQ(bytes.str().find("quokka"), std::string::npos);
    }
  }
}

TEST_F(WorkspacesViewTest, APopupWindowShowsInTheSignInSheetUntilClosed) {
  FakeSettings names;
  screens::ProfileState profileState(names);
  testing::RemotePictures pictures;
  home::HomeSheets sheets(window().window(),
                          home::HomeSheetsServices{*model_, *store_, [] {}, profileState, pictures.icons});
  sheets.attach(GTK_OVERLAY(overlay_));  // above the media layer
  screens::SheetHost& host = home::HomeSheetsProbe::host(sheets);
  screens::SheetArbiter& arbiter = home::HomeSheetsProbe::arbiter(sheets);
  workspaces_->setPopupSheet(&sheets);

  server().addPage("/opener", "<!doctype html><body style='background:#123'>opener</body>");
  model_->openPlatform(entry("reddit"), local("/opener"));
  settle();
  WebKitWebView* view = pool_->webView("reddit");
  ASSERT_TRUE(waitForLoadFinished(view));
  // The closing 'opened' makes the script's result a plain string instead of the window object
  // that window.open returns.
  evaluate(view, "window.open('" + server().url("/popup") + "', '_blank'); 'opened'");
  // Two things have to come together: the arbiter picks the popup sheet, and the host reveals it.
  // Waiting for the first alone could still leave the sheet out of the picture.
  ASSERT_TRUE(runUntil([&] { return arbiter.presented.get() == screens::SheetKind::kPopup &&
                                    screens::SheetHostProbe::isRevealed(host); },
                       std::chrono::milliseconds(5000)));
  // The sheet shows the popup's own view, loading the popup's page.
  GtkWidget* shown = nullptr;
  // A lambda has no name of its own to call, so the recursion goes through the std::function. The
  // opener's own view is left out, so whatever web view remains in the sheet is the popup's.
  std::function<void(GtkWidget*)> find = [&](GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget) && WEBKIT_WEB_VIEW(widget) != view) shown = widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
      find(child);
  };
  find(host.widget());
  ASSERT_NE(shown, nullptr);
  // One request shows that the popup's page was fetched for the window.open call, without a second
  // fetch when the sheet took the view.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("/popup") == 1 && !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(shown)); }));
  EXPECT_EQ(std::string(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(shown))), server().url("/popup"));
  runUntil([] { return false; }, std::chrono::milliseconds(300));
  saveScreenshot(GTK_WIDGET(window().window()), "workspaces_popup_sheet");

  // Close clears it.
  host.close();
  ASSERT_TRUE(runUntil([&] { return !screens::SheetHostProbe::isPresented(host); }, std::chrono::milliseconds(5000)));
  EXPECT_FALSE(arbiter.presented.get().has_value());
  // `sheets` is local to this test, while `workspaces_` lives until TearDown(); without this it
  // would keep a pointer to a destroyed object.
  workspaces_->setPopupSheet(nullptr);
}

}  // namespace
}  // namespace tirn::testing
