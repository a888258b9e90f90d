// The home screen as the composition root makes it, end to end over real
// blocking web views in real WebKitGTK: fixture pages under the real sites'
// host names (the session's proxy is the test server), the runtime's real
// services (rule list, hiding styles, engine bridge, page bridge, pool).
// Screenshots go into the build directory.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/home/home_screen.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/runtime/web_view_coordinator.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/home_probes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/app/runtime/blocking_services_support.h"
#include "tests/app/screens/screens_probes_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {
namespace {

using runtime::TirnPlatform;

// Lets the window lay out and paint what changed: two frames of its clock.
void waitForFrames(GtkWidget* widget) {
  // A widget that is not realized has no frame clock. Nothing can be painted then, so the call
  // returns at once instead of waiting for the timeout.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (!clock) return;
  const gint64 start = gdk_frame_clock_get_frame_counter(clock);
  gtk_widget_queue_draw(widget);
  // The counter is read before the redraw is queued, so a frame already painted does not count:
  // from 40 the wait ends at 42. The result is dropped, so a clock that stands still costs two
  // seconds and does not fail the test by itself.
  runUntil([&] { return gdk_frame_clock_get_frame_counter(clock) >= start + 2; }, std::chrono::milliseconds(2000));
  drainMainContext();
}

// A fixture that cannot be read is recorded as a failure but does not stop the caller, which goes
// on with an empty page.
std::string fixture(const std::string& name) {
  std::optional<std::string> text = readFile(std::string(TIRN_TEST_DATA_DIR) + "/sites/" + name);
  EXPECT_TRUE(text.has_value()) << "missing fixture " << name;
  return text.value_or("");
}

// Counts seconds in script from its load on, with a looping video that the
// test can start and whose paused state it reads.
constexpr const char kMusicPage[] = R"html(<!doctype html><html><head><title>music</title></head>
<body style="margin:0;background:#301060;color:white;font:28px sans-serif">
<div id=t>0</div><video id=track src="/media/clip.webm" loop playsinline style="width:100%;height:120px"></video>
<script>window.loadId = Math.random(); window.seconds = 0;
setInterval(() => { window.seconds++; document.getElementById('t').textContent = 'music ' + window.seconds; }, 1000);
</script></body></html>)html";

// The two pictures sit on different hosts so that blocking one and loading the other can be told
// apart in a single page load. The scripts in the tests look the elements up by the ids ad, post
// and login, and the link's target makes it open a popup.
constexpr const char kForumPage[] =
    "<!doctype html><title>forum</title><body style='background:#123;color:#fff'>"
    "<div class='sidebar-sponsored' id='ad'>ad</div><p id='post'>post</p>"
    "<img src='http://doubleclick.net/pixel.gif'><img src='http://pictures.example/photo.gif'>"
    "<a id='login' target='_blank' href='http://login.example/signin'>sign in</a></body>";

// The fixture builds its services and screen on first use, not in SetUp, so that a test can still
// choose the service options. Nearly every helper goes through screen(), and the first such call
// fixes those options for the rest of the test.
class HomeScreenBlockingTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    // The session is routed through the test server before any view loads. From then on a page is
    // found by its path and its host together, which lets "/" stand for the music site alone.
    testing::routeThroughProxy(session(), server().origin());
    server().addPage("/r/cats/", kForumPage, "text/html; charset=utf-8", "www.reddit.com");
    server().addPage("/pixel.gif", "GIF89a", "image/gif", "doubleclick.net");
    server().addPage("/photo.gif", "GIF89a", "image/gif", "pictures.example");
    server().addPage("/signin",
                     "<!doctype html><title>sign in</title><body style='background:#fff'>Sign in here"
                     "<button onclick='window.close()'>x</button></body>",
                     "text/html; charset=utf-8", "login.example");
    server().addPage("/watch", fixture("youtube/watch.html"), "text/html; charset=utf-8", "m.youtube.com");
    server().addPage("/", kMusicPage, "text/html; charset=utf-8", "music.youtube.com");
    // The clip is registered without a host, because the music page asks for it by a relative
    // address and so under that page's own host.
    ASSERT_TRUE(server().addFile("/media/clip.webm", mediaFixturePath("clip.webm"), "video/webm"));
    defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
    // The flag goes into the same defaults object that the screen is built on later, so it has to
    // be stored before the first call of screen().
    home::UserDefaultsHomeSettings(*defaults_).setPrivacyNoticeSeen(true);
    store_ = std::make_unique<runtime::PlatformStore>(*defaults_);
  }
  // The screen holds references to the pool, the blocking context and the notification center
  // inside the services, so it goes first. The main context is drained in between, so that work
  // queued by the screen's end still finds the services alive. The store and the defaults outlast
  // both, since they are destroyed with the fixture itself.
  void TearDown() override {
    screen_.reset();
    drainMainContext();
    services_.reset();
    WebViewTest::TearDown();
  }

  // The home screen over the real services, shown.
  home::HomeScreen& screen(BlockingServices::Options options = {}) {
    // The options count only on the call that builds the screen; later calls return the existing
    // one and ignore them. A test that needs other options must therefore call this before
    // model(), workspaces() or open().
    if (!screen_) {
      services_ = std::make_unique<BlockingServices>(profile(), session(), *defaults_, server().url("/"), options);
      screen_ = std::make_unique<home::HomeScreen>(nullptr,
                                                   home::HomeScreenServices{.store = *store_,
                                                                            .router = router_,
                                                                            .pool = services_->pool(),
                                                                            .blockingViews = services_->context(),
                                                                            .userDefaults = *defaults_,
                                                                            .scheduler = scheduler_,
                                                                            .images = pictures_.images,
                                                                            .icons = pictures_.icons,
                                                                            .notifications = &services_->notifications()});
      screen_->present();
      // The height condition holds only once the frame has been laid out, so positions measured
      // afterwards are real ones. It is an EXPECT because an ASSERT cannot be used in a function
      // that returns a value.
      EXPECT_TRUE(runUntil([&] {
        return gtk_widget_get_mapped(GTK_WIDGET(screen_->window())) &&
               gtk_widget_get_height(home::HomeScreenProbe::frame(*screen_)->widget()) > 700;
      }));
    }
    return *screen_;
  }
  home::HomeModel& model() { return home::HomeScreenProbe::model(screen()); }
  home::HomeWorkspaces& workspaces() { return *home::HomeScreenProbe::workspaces(screen()); }
  // The entry is a copy out of the store and does not need the screen. An unknown id fails the
  // test and yields an empty platform, so the caller still runs on.
  TirnPlatform entry(const std::string& id) const {
    for (const TirnPlatform& platform : store_->platforms.get()) {
      if (platform.id == id) return platform;
    }
    ADD_FAILURE() << "no entry " << id;
    return {};
  }
  // The address is passed along with the entry so that a test decides which page is loaded. The
  // call returns without waiting for that load; callers wait for the script state, request or
  // progress they depend on.
  void open(const std::string& id, const std::string& address) {
    model().openPlatform(entry(id), platform::Url::parse(address));
    drainMainContext();
  }
  int count(WebKitWebView* view, const std::string& selector) {
    // The selector is pasted into a single-quoted script string, so it must not contain a single
    // quote itself. If the script gives no string the result is -1, which no real count can equal.
    return std::stoi(evaluate(view, "String(document.querySelectorAll('" + selector + "').length)").string.value_or("-1"));
  }
  void press(GtkWidget* button) {
    // Emitting the signal directly runs the handlers before the emission returns, without the
    // delay of a button's activation. Tests can thus check the model right after a press.
    g_signal_emit_by_name(button, "clicked");
    drainMainContext();
  }
  // The condition is never true, so the main loop keeps running for the whole time given. It is
  // used where a test must show that nothing more happens: a late event is still handled and would
  // change the count checked next.
  void pause(int milliseconds) { runUntil([] { return false; }, std::chrono::milliseconds(milliseconds)); }

  // The defaults are declared first because the store and the services are built on them; members
  // are destroyed in reverse order, so the defaults go last.
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<runtime::PlatformStore> store_;
  runtime::AppDeepLinkRouter router_;
  std::unique_ptr<BlockingServices> services_;
  screens::MainLoopScheduler scheduler_;
  RemotePictures pictures_;
  std::unique_ptr<home::HomeScreen> screen_;
};

TEST_F(HomeScreenBlockingTest, AnOpenedPlatformIsProtectedStyledAndBridged) {
  screen();
  // The screen has to be built first, since services_ is null until then. The rule list has to be
  // ready before the page is opened, or the picture on the listed host could be requested before
  // there is a rule to stop it.
  ASSERT_TRUE(services_->preloadRuleList());
  open("reddit", "http://www.reddit.com/r/cats/");
  home::AppWorkspaceView* app = home::HomeWorkspacesProbe::appWorkspace(workspaces());
  ASSERT_NE(app, nullptr);
  WebKitWebView* view = home::AppWorkspaceViewProbe::webView(*app);
  ASSERT_NE(view, nullptr);
  // The workspace shows the very view that the pool keeps under the platform's id. The later
  // return from the hub relies on this.
  EXPECT_EQ(services_->pool().webView("reddit"), view);
  GtkWidget* workspaceLayer =
      home::HomeFrameProbe::layer(*home::HomeScreenProbe::frame(screen()), home::FrameLayer::kWorkspace);
  EXPECT_TRUE(gtk_widget_is_ancestor(GTK_WIDGET(view), workspaceLayer));

  // The rule list: the listed host is never asked, the other one is.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("pictures.example/photo.gif") == 1; }));
  // Per-page hiding: one style, the element not displayed.
  ASSERT_TRUE(waitForScript(view, "document.querySelectorAll('#__tirn_dynamic_css__').length > 0"));
  // A style added a second time would appear during this wait, so the count of exactly one below
  // means more than that the first has arrived.
  pause(200);
  EXPECT_EQ(count(view, "#__tirn_dynamic_css__"), 1);
  EXPECT_EQ(evaluate(view, "getComputedStyle(document.getElementById('ad')).display").string, "none");
  // This is checked only after the other picture of the same page was requested and the pause has
  // passed, so a zero here does not just mean that the page had not got that far.
  EXPECT_EQ(server().requestCount("doubleclick.net/pixel.gif"), 0);
  // The bootstrap script ran in the page.
  EXPECT_EQ(evaluate(view, "window.__tirnBootstrapped === true").json, "true");
  // The view's address and progress reach the model.
  EXPECT_TRUE(runUntil([&] { return model().currentURLString() == "http://www.reddit.com/r/cats/"; }));
  EXPECT_TRUE(runUntil([&] { return model().webProgressState.progress.get() == 1.0; }));

  // Hub and back: the same pooled page, nothing loaded again, still one style.
  model().goHome();
  drainMainContext();
  // No address is given this time, so the platform resumes its pooled page. The request count of
  // one further down shows that it did not navigate again.
  model().openPlatform(entry("reddit"));
  drainMainContext();
  EXPECT_EQ(home::AppWorkspaceViewProbe::webView(*home::HomeWorkspacesProbe::appWorkspace(workspaces())), view);
  pause(300);
  EXPECT_EQ(server().requestCount("www.reddit.com/r/cats/"), 1);
  EXPECT_EQ(count(view, "#__tirn_dynamic_css__"), 1);
}

TEST_F(HomeScreenBlockingTest, TheWorkspaceShowsTheLoadIndicatorWhileAPageLoadsAndTheOrbMenuOverIt) {
  // The hold is set before the platform is opened, so the page request stays unanswered and the
  // progress stays low for as long as the test looks at the indicator.
  server().holdRequests("/r/cats/");
  open("reddit", "http://www.reddit.com/r/cats/");
  home::AppWorkspaceView* app = home::HomeWorkspacesProbe::appWorkspace(workspaces());
  ASSERT_NE(app, nullptr);
  // Over the page, under the orb: the load indicator, fed by the view.
  GtkWidget* indicator = findByName(app->widget(), "tirn-load-indicator");
  ASSERT_NE(indicator, nullptr);
  // The indicator lies on top of the page, so it must not be a target for the pointer, or it would
  // catch clicks meant for the page.
  EXPECT_FALSE(gtk_widget_get_can_target(indicator));
  // At 0.01 and below the indicator hides its parts, and the capsule is hidden again by 0.55.
  // Waiting for just above 0.01 while the request is held keeps the test inside the range where
  // the capsule is visible.
  ASSERT_TRUE(runUntil([&] { return model().webProgressState.progress.get() > 0.01; }));
  GtkWidget* capsule = nullptr;
  for (GtkWidget* box : findAllOfType(indicator, GTK_TYPE_BOX)) {
    if (gtk_widget_has_css_class(box, "tirn-load-capsule")) capsule = box;
  }
  ASSERT_NE(capsule, nullptr);
  EXPECT_TRUE(isShown(capsule));
  std::vector<std::string> texts;
  for (GtkWidget* label : findAllOfType(capsule, GTK_TYPE_LABEL)) texts.push_back(gtk_label_get_text(GTK_LABEL(label)));
  EXPECT_EQ(texts, std::vector<std::string>{"Opening Reddit..."});
  waitForFrames(GTK_WIDGET(screen().window()));
  snapshotWidget(GTK_WIDGET(screen().window()), screenshotPath("home_app_mode_loading.png"));

  server().release();  // answers with a stand-in page
  ASSERT_TRUE(runUntil([&] { return model().webProgressState.progress.get() == 1.0; }));
  drainMainContext();
  EXPECT_FALSE(isShown(capsule));
  // "Fast Reload" brings the page itself.
  model().requestReload();
  // The held request already counts as the first one, so the reload brings the number to two.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("www.reddit.com/r/cats/") == 2; }));
  // The element with the id post belongs to the forum page, so finding it tells that page from the
  // one the released request was answered with.
  ASSERT_TRUE(waitForScript(home::AppWorkspaceViewProbe::webView(*app), "!!document.getElementById('post')"));

  // The orb's menu over the page.
  home::OrbControls& controls = home::AppWorkspaceViewProbe::controls(*app);
  press(controls.orb());
  ASSERT_TRUE(model().showAppMenu());
  EXPECT_TRUE(isShown(controls.panel()));
  EXPECT_EQ(home::OrbControlsProbe::rowButtons(controls).size(), 5u);
  ASSERT_TRUE(waitForScript(home::AppWorkspaceViewProbe::webView(*app), "document.readyState == 'complete'"));
  // Two animation frames of the page: it has been painted.
  evaluate(home::AppWorkspaceViewProbe::webView(*app),
           "window.__painted = 0; requestAnimationFrame(() => requestAnimationFrame(() => window.__painted = 1)); 1");
  // The inner callback runs one frame after the outer one, so by the time the flag is 1 the page
  // has been through a whole frame. Without this the screenshot could show the menu over a page
  // not yet drawn.
  EXPECT_TRUE(waitForScript(home::AppWorkspaceViewProbe::webView(*app), "window.__painted == 1"));
  pause(300);
  waitForFrames(GTK_WIDGET(screen().window()));
  snapshotWidget(GTK_WIDGET(screen().window()), screenshotPath("home_app_mode_orb_menu.png"));
  press(home::OrbControlsProbe::rowButtons(controls).front());  // "Switch App / Home"
  EXPECT_FALSE(model().selectedPlatform().has_value());
  EXPECT_TRUE(isShown(findByName(home::HomeScreenProbe::frame(screen())->widget(), "tirn-home-hub")));
}

TEST_F(HomeScreenBlockingTest, TheProgressFollowsThePagesOwnEstimate) {
  // The page has arrived, one of its pictures has not: the view's own
  // estimate lies between the start's floor and the end.
  server().addPage("/slow/", "<!doctype html><title>slow</title><body>text<img src='http://pictures.example/late.gif'>",
                   "text/html; charset=utf-8", "www.reddit.com");
  server().addPage("/late.gif", "GIF89a", "image/gif", "pictures.example");
  // Only the picture is held. The document itself arrives, but the load cannot finish until the
  // release, which keeps the progress strictly between its two ends.
  server().holdRequests("/late.gif");
  std::vector<double> seen;
  screen();
  // The subscription object has to stay alive for the values to be followed. It is declared after
  // the vector its callback writes to, so it is destroyed before that vector.
  platform::Subscription follow =
      model().webProgressState.progress.observe([&](const double& progress) { seen.push_back(progress); });
  open("reddit", "http://www.reddit.com/slow/");
  EXPECT_TRUE(runUntil([&] {
    const double now = model().webProgressState.progress.get();
    return now > 0.2 && now < 1.0;
  })) << "last " << model().webProgressState.progress.get();
  server().release();
  ASSERT_TRUE(runUntil([&] { return model().webProgressState.progress.get() == 1.0; }));
  ASSERT_FALSE(seen.empty());
  // The end must also be the last value published, so an estimate that arrives after it and moves
  // the progress back would fail here.
  EXPECT_EQ(seen.back(), 1.0);
}

TEST_F(HomeScreenBlockingTest, APageMessageShrinksTheMediaPlatformIntoTheMiniPlayer) {
  // The server finds the page by its path, and the request counts below leave out the query as
  // well: "/watch?v=fixture01" is counted under "m.youtube.com/watch".
  open("youtube", "http://m.youtube.com/watch?v=fixture01");
  home::MediaLayerView& layer = home::HomeWorkspacesProbe::mediaLayerView(workspaces());
  WebKitWebView* view = home::MediaLayerViewProbe::view(layer);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitForLoadFinished(view));
  EXPECT_TRUE(home::HomeWorkspacesProbe::mediaLayer(workspaces()).isFullScreen());
  ASSERT_TRUE(waitForScript(view, "!!document.getElementById('__tirn_mini_btn__')"));
  // The variable is assigned without a declaration, which makes it a global that later scripts can
  // read. Looping keeps the clip from ending, so a paused state later on must come from a pause.
  // The trailing true gives the script a plain result instead of the promise from play().
  evaluate(view, "video = document.getElementById('main-video'); video.loop = true; video.play(); true");
  // The position has to move as well, because a video that was told to play is no longer paused
  // even before its first frame has been shown.
  ASSERT_TRUE(waitForScript(view, "!video.paused && video.currentTime > 0.1"));

  // The page's own minimize button: the page bridge's message reaches the
  // home screen through the composition root's notification center.
  evaluate(view, "document.getElementById('__tirn_mini_btn__').click(); true");
  ASSERT_TRUE(runUntil([&] { return !model().selectedPlatform().has_value(); }));
  ASSERT_TRUE(model().minimizedMediaPlatform().has_value());
  EXPECT_EQ(model().minimizedMediaPlatform()->id, "youtube");
  EXPECT_TRUE(home::HomeWorkspacesProbe::mediaLayer(workspaces()).isMini());
  // The layer keeps the same view when it shrinks, so the page and its playback carry on.
  EXPECT_EQ(home::MediaLayerViewProbe::view(layer), view);
  // The page wears its mini-player styling.
  EXPECT_TRUE(waitForScript(view, "document.documentElement.classList.contains('__tirn_pip_active__')"));

  // The mini player over the real hub: 192 x 108, 12 from the trailing
  // edge and 76 from the bottom.
  GtkWidget* frame = home::HomeScreenProbe::frame(screen())->widget();
  graphene_rect_t bounds = boundsIn(home::MediaLayerViewProbe::player(layer), frame);
  const float width = static_cast<float>(gtk_widget_get_width(frame));
  const float height = static_cast<float>(gtk_widget_get_height(frame));
  EXPECT_EQ(bounds.size.width, 192);
  EXPECT_EQ(bounds.size.height, 108);
  // For a frame of 420 by 860 the player's left edge is at 420 - 12 - 192 = 216 and its top at 860
  // - 76 - 108 = 676.
  EXPECT_EQ(bounds.origin.x, width - 12 - 192);
  EXPECT_EQ(bounds.origin.y, height - 76 - 108);
  EXPECT_TRUE(isShown(findByName(frame, "tirn-home-hub")));

  // Pause, then the picture-in-picture button: the page's own function
  // takes the pause back and plays.
  press(home::MediaLayerViewProbe::buttons(layer)[0]);
  // The buttons are addressed by position: 0 pauses, 1 is picture-in-picture and 2 expands. A
  // change of their order in the player has to be followed here.
  ASSERT_TRUE(waitForScript(view, "video.paused"));
  press(home::MediaLayerViewProbe::buttons(layer)[1]);
  EXPECT_TRUE(waitForScript(view, "!video.paused"));
  EXPECT_EQ(server().requestCount("m.youtube.com/watch"), 1);
  pause(400);
  waitForFrames(frame);
  Picture picture = snapshotWidget(frame, screenshotPath("home_mini_player_over_hub.png"));
  ASSERT_FALSE(picture.empty());
  // The outline's violet at the player's leading edge, half way down.
  bool outline = false;
  // The scan covers four columns so that it does not depend on the exact pixel where the outline
  // is drawn. Its row is 54 below the top, half of 108; for a player at 216, 676 that means
  // columns 216 to 219 in row 730.
  for (int dx = 0; dx < 4 && !outline; ++dx)
    outline = near(picture.at(static_cast<int>(bounds.origin.x) + dx, static_cast<int>(bounds.origin.y + 54)), 0xb866ff, 40);
  EXPECT_TRUE(outline) << "mini player outline";

  // Expanded again: full size, no styling, the same page.
  press(home::MediaLayerViewProbe::buttons(layer)[2]);
  // The layer changes its own state within the press, while the page drops its class through a
  // script in another process. The first can be checked at once, the second has to be waited for.
  EXPECT_TRUE(home::HomeWorkspacesProbe::mediaLayer(workspaces()).isFullScreen());
  EXPECT_TRUE(waitForScript(view, "!document.documentElement.classList.contains('__tirn_pip_active__')"));
  EXPECT_EQ(server().requestCount("m.youtube.com/watch"), 1);
}

TEST_F(HomeScreenBlockingTest, SwitchingMediaPlatformsPausesTheOneThatLeaves) {
  open("youtube", "http://m.youtube.com/watch?v=fixture01");
  WebKitWebView* video = home::MediaLayerViewProbe::view(home::HomeWorkspacesProbe::mediaLayerView(workspaces()));
  ASSERT_NE(video, nullptr);
  ASSERT_TRUE(waitForLoadFinished(video));
  evaluate(video, "v = document.getElementById('main-video'); v.loop = true; v.play(); true");
  ASSERT_TRUE(waitForScript(video, "!v.paused && v.currentTime > 0.1"));

  open("ytmusic", "http://music.youtube.com/");
  WebKitWebView* music = home::MediaLayerViewProbe::view(home::HomeWorkspacesProbe::mediaLayerView(workspaces()));
  ASSERT_NE(music, nullptr);
  // Each media platform has its own view. The first one stays in the pool when it leaves the
  // screen, which is why the test can go on running scripts in it.
  ASSERT_NE(music, video);
  ASSERT_TRUE(waitForLoadFinished(music));
  // The clip loops, so it cannot have stopped by reaching its end; the pause comes from the
  // switch.
  EXPECT_TRUE(waitForScript(video, "v.paused"));
  // The music page stays on its desktop site whatever the menu says.
  EXPECT_EQ(std::string(webkit_settings_get_user_agent(webkit_web_view_get_settings(music))),
            runtime::kDesktopUserAgent);
  evaluate(music, "t = document.getElementById('track'); t.play(); true");
  ASSERT_TRUE(waitForScript(music, "!t.paused && t.currentTime > 0.1"));

  // And back: the music stops, the video page is the pooled one, not reloaded.
  model().openPlatform(entry("youtube"));
  drainMainContext();
  // The pointer is compared as well as the request count: a new view would fail here, and a reload
  // in the old view would fail below.
  EXPECT_EQ(home::MediaLayerViewProbe::view(home::HomeWorkspacesProbe::mediaLayerView(workspaces())), video);
  EXPECT_TRUE(waitForScript(music, "t.paused"));
  EXPECT_EQ(server().requestCount("m.youtube.com/watch"), 1);
}

TEST_F(HomeScreenBlockingTest, APopupShowsInTheSignInSheetAndCloseClearsIt) {
  open("reddit", "http://www.reddit.com/r/cats/");
  WebKitWebView* view = home::AppWorkspaceViewProbe::webView(*home::HomeWorkspacesProbe::appWorkspace(workspaces()));
  ASSERT_TRUE(waitForLoadFinished(view));
  home::HomeSheets& sheets = *home::HomeScreenProbe::sheets(screen());
  screens::SheetHost& host = home::HomeSheetsProbe::host(sheets);
  screens::SheetArbiter& arbiter = home::HomeSheetsProbe::arbiter(sheets);

  ASSERT_TRUE(evaluate(view, "document.getElementById('login').click(); 1").ok);
  // The arbiter tells which sheet was chosen and the host whether it has come into view. Both must
  // hold before the sheet's widgets are inspected.
  ASSERT_TRUE(runUntil([&] {
    return arbiter.presented.get() == screens::SheetKind::kPopup && screens::SheetHostProbe::isRevealed(host);
  }, std::chrono::milliseconds(5000)));
  // The shared pointer keeps the popup alive while the raw view pointer taken from it is in use.
  runtime::PopupWebViewItemPtr popup = workspaces().activePopup().get();
  ASSERT_NE(popup, nullptr);
  WebKitWebView* popupView = popup->webView.get();
  EXPECT_TRUE(gtk_widget_is_ancestor(GTK_WIDGET(popupView), screens::SheetHostProbe::content(host)));
  std::vector<std::string> labels;
  for (GtkWidget* label : findAllOfType(host.widget(), GTK_TYPE_LABEL))
    labels.push_back(gtk_label_get_text(GTK_LABEL(label)));
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Sign In / Verify"), labels.end());
  ASSERT_TRUE(runUntil([&] {
    // The title is null until the page has delivered one, and a string must not be built from a
    // null pointer.
    const char* title = webkit_web_view_get_title(popupView);
    return title && std::string(title) == "sign in";
  }));
  // The popup's page leaves the opener's address alone.
  EXPECT_EQ(model().currentURLString(), "http://www.reddit.com/r/cats/");
  pause(300);
  waitForFrames(GTK_WIDGET(screen().window()));
  snapshotWidget(GTK_WIDGET(screen().window()), screenshotPath("home_popup_sheet.png"));

  // Close clears it, and the popup's window goes away.
  std::weak_ptr<runtime::PopupWebViewItem> closing = popup;
  // The test gives up its own reference before closing. Otherwise the weak pointer could never
  // expire and the check at the end of this part would always fail.
  popup.reset();
  host.close();
  ASSERT_TRUE(runUntil([&] { return !screens::SheetHostProbe::isPresented(host); }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(workspaces().activePopup().get(), nullptr);
  EXPECT_FALSE(arbiter.presented.get().has_value());
  EXPECT_TRUE(runUntil([&] { return closing.expired(); })) << "the closed popup's view lives on";

  // A popup the page closes itself takes its sheet along.
  ASSERT_TRUE(evaluate(view, "window.w = window.open('http://login.example/signin'); 1").ok);
  ASSERT_TRUE(runUntil([&] { return arbiter.presented.get() == screens::SheetKind::kPopup; }));
  // The opener kept the new window in a global of its page, so a second script can still reach it
  // and close it from the page's side.
  ASSERT_TRUE(evaluate(view, "window.w.close(); 1").ok);
  ASSERT_TRUE(runUntil([&] {
    return workspaces().activePopup().get() == nullptr && !screens::SheetHostProbe::isPresented(host);
  },
                       std::chrono::milliseconds(5000)));
}

TEST_F(HomeScreenBlockingTest, ARefusedPopupIsCountedInTheBrowsersCapsule) {
  // Without a rule list the coordinator's own engine check refuses it.
  screen({.conversionFails = true});
  server().addPage("/opener", "<!doctype html><title>opener</title>", "text/html; charset=utf-8", "news.example");
  // The refused address does have a page on the server, so the zero request count below is not for
  // want of one.
  server().addPage("/pop", "<!doctype html><title>ad</title>", "text/html; charset=utf-8", "doubleclick.net");
  model().openPlatform(entry("browser"));
  model().launchBrowserQuery("http://news.example/opener");
  drainMainContext();
  home::BrowserWorkspaceView* browser = workspaces().browserWorkspace();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(home::BrowserWorkspaceViewProbe::webView(*browser), nullptr);
  WebKitWebView* view = home::BrowserWorkspaceViewProbe::webView(*browser);
  // The request shows that it is the opener page the view is loading; the load has to finish
  // before a script may open a window from it.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("news.example/opener") == 1; }));
  ASSERT_TRUE(waitForLoadFinished(view));

  EXPECT_EQ(model().blockedCount(), 0);
  ASSERT_TRUE(evaluate(view, "window.open('http://doubleclick.net/pop'); 1").ok);
  ASSERT_TRUE(runUntil([&] { return model().blockedCount() == 1; }));
  // If one refusal were reported twice, the second report would arrive during this wait and the
  // count would be 2.
  pause(200);
  EXPECT_EQ(model().blockedCount(), 1);
  EXPECT_EQ(workspaces().activePopup().get(), nullptr);
  EXPECT_EQ(server().requestCount("doubleclick.net/pop"), 0);
  // The count is read from the capsule on the browser's start page, so the workspace is taken back
  // there first.
  model().showBrowserSearchHome();
  drainMainContext();
  std::vector<std::string> texts;
  for (GtkWidget* label : findAllOfType(home::BrowserWorkspaceViewProbe::capsule(*browser), GTK_TYPE_LABEL))
    texts.push_back(gtk_label_get_text(GTK_LABEL(label)));
  EXPECT_EQ(texts, std::vector<std::string>{"1"});
  waitForFrames(GTK_WIDGET(screen().window()));
  snapshotWidget(GTK_WIDGET(screen().window()), screenshotPath("home_browser_start_page.png"));
}

}  // namespace
}  // namespace tirn::testing
