// The home screen as the composition root makes it, over the real account
// session manager (through the home screen's adapter) and the real network
// session's cookie manager, under Xvfb: the account sheet, the header's
// avatar and the account card follow the cookies; the profile photo comes
// through the real file chooser and shows in the header; a real Escape key
// press closes the sheet.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/home/home_screen.h"
#include "app/home/home_window.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/runtime/account_session_manager.h"
#include "app/runtime/ad_block_web_view.h"
#include "app/screens/profile_storage.h"
#include "app/screens/service_adapters.h"
#include "platform/audio_session.h"
#include "platform/cookie_store.h"
#include "platform/now_playing.h"
#include "tests/app/home/home_probes_support.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/key_press_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/platform/cookie_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {
namespace {

// Every shown label's text under `root`, in tree order.
void collectTexts(GtkWidget* root, std::vector<std::string>& out) {
  if (!gtk_widget_get_visible(root)) return;
  if (GTK_IS_LABEL(root)) out.push_back(gtk_label_get_text(GTK_LABEL(root)));
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
    collectTexts(child, out);
}

// The first shown file chooser dialog among the toplevels, null when none.
GtkWidget* shownFileChooser() {
  GListModel* toplevels = gtk_window_get_toplevels();
  GtkWidget* found = nullptr;
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !found; ++i) {
    auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_mapped(window)) found = window;
    g_object_unref(window);
  }
  return found;
}

bool filterTakes(GtkFileFilter* filter, const char* contentType) {
  GFileInfo* info = g_file_info_new();
  g_file_info_set_content_type(info, contentType);
  g_file_info_set_display_name(info, "file");
  bool taken = gtk_filter_match(GTK_FILTER(filter), info);
  g_object_unref(info);
  return taken;
}

platform::GObjectPtr<GdkPixbuf> solidImage(int width, int height, guint32 rgba) {
  auto image = platform::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  gdk_pixbuf_fill(image.get(), rgba);
  return image;
}

class AccountSessionScreenTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    if (HasFatalFailure()) return;
    testing::routeThroughProxy(session(), server().origin());
    defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
    home::UserDefaultsHomeSettings(*defaults_).setPrivacyNoticeSeen(true);
    store_ = std::make_unique<runtime::PlatformStore>(*defaults_);
    pool_ = std::make_unique<runtime::WebViewPool>(session(), audio_, nowPlaying_);
    manager_ = std::make_unique<runtime::AccountSessionManager>(session(), *defaults_);
    accounts_ = std::make_unique<screens::AccountSessionAccounts>(*manager_);
    homeViews_.pool = pool_.get();
    homeViews_.accounts = manager_.get();
    answers_ = manager_->isGoogleSignedIn.observe([this](const bool&) { ++answers; });
    ASSERT_TRUE(runUntil([&] { return answers == 1; })) << "the manager's own first refresh";
  }
  void TearDown() override {
    screen_.reset();
    drainMainContext();
    platformView_.reset();
    pool_.reset();
    answers_.cancel();
    accounts_.reset();
    manager_.reset();
    WebViewTest::TearDown();
  }

  // The home screen as the application makes it, with its accounts.
  void start() {
    screen_.reset();
    drainMainContext();
    screen_ = std::make_unique<home::HomeScreen>(nullptr, home::HomeScreenServices{.store = *store_,
                                                                                   .router = router_,
                                                                                   .pool = *pool_,
                                                                                   .blockingViews = homeViews_,
                                                                                   .userDefaults = *defaults_,
                                                                                   .scheduler = scheduler_,
                                                                                   .images = pictures_.images,
                                                                                   .icons = pictures_.icons,
                                                                                   .accounts = accounts_.get()});
    screen_->present();
    ASSERT_TRUE(runUntil([&] {
      return gtk_widget_get_mapped(GTK_WIDGET(screen_->window())) &&
             gtk_widget_get_height(GTK_WIDGET(screen_->window())) > 700;
    }));
    drainMainContext();
  }
  GtkWidget* root() const { return GTK_WIDGET(screen_->window()); }
  GtkWidget* named(const std::string& name) const { return findByName(root(), name); }
  std::string labelOf(const std::string& name) const {
    GtkWidget* label = named(name);
    return label && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "<no " + name + ">";
  }
  std::vector<std::string> textsOf(const std::string& name) const {
    std::vector<std::string> texts;
    if (GtkWidget* widget = named(name)) collectTexts(widget, texts);
    return texts;
  }
  bool statusDotSignedIn() const {
    GtkWidget* dot = named("tirn-avatar-status");
    EXPECT_NE(dot, nullptr);
    return dot && gtk_widget_has_css_class(dot, "signed-in");
  }
  // Taps the header's avatar and waits for the account sheet.
  void openAccountSheet() {
    GtkWidget* avatar = named("tirn-avatar");
    ASSERT_NE(avatar, nullptr);
    g_signal_emit_by_name(avatar, "clicked");
    ASSERT_TRUE(runUntil([&] {
      GtkWidget* title = named("account-sheet-title");
      return title && isShown(title) && home::HomeScreenProbe::model(*screen_).showAccountSheet();
    }));
    // Let the pane finish sliding in.
    std::vector<GtkWidget*> revealers = findAllOfType(named("sheet-host"), GTK_TYPE_REVEALER);
    ASSERT_EQ(revealers.size(), 1u);
    ASSERT_TRUE(runUntil([&] { return gtk_revealer_get_child_revealed(GTK_REVEALER(revealers[0])); }));
    drainMainContext();
  }
  // Waits for two frames of the widget's window, so that changed styles
  // are drawn, then renders it into a PNG in the build directory.
  Picture shot(GtkWidget* widget, const std::string& name) {
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(widget)) {
      gint64 start = gdk_frame_clock_get_frame_counter(clock);
      gtk_widget_queue_draw(widget);
      runUntil([&] { return gdk_frame_clock_get_frame_counter(clock) >= start + 2; }, std::chrono::milliseconds(2000));
    }
    return snapshotWidget(widget, screenshotPath(name));
  }
  void settle(std::chrono::milliseconds time) {
    bool done = false;
    guint source = g_timeout_add(static_cast<guint>(time.count()), +[](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      return G_SOURCE_REMOVE;
    }, &done);
    if (!runUntil([&] { return done; })) g_source_remove(source);
    drainMainContext();
  }
  // A platform's blocking view: its finished loads refresh the accounts,
  // reading the address from account pages.
  void loadPlatformPage(const std::string& address) {
    if (!platformView_) {
      runtime::AdBlockWebViewContext context;
      context.pool = pool_.get();
      context.accounts = manager_.get();
      platformView_ = std::make_unique<runtime::AdBlockWebViewHost>(context);
      window().add(platformView_->widget());
      platformView_->update(runtime::AdBlockWebView("google_account", *platform::Url::parse(address)));
      ASSERT_TRUE(waitForLoadFinished(platformView_->webView()));
    } else {
      ASSERT_TRUE(loadAndWait(platformView_->webView(), address));
    }
  }
  void addCookie(const platform::Cookie& cookie) { ASSERT_TRUE(addCookieAndWait(session(), cookie)); }
  void deleteCookie(const platform::Cookie& cookie) { ASSERT_TRUE(deleteCookieAndWait(session(), cookie)); }

  platform::AudioSession audio_;
  platform::NowPlayingCenter nowPlaying_;
  std::unique_ptr<platform::UserDefaults> defaults_;
  std::unique_ptr<runtime::PlatformStore> store_;
  runtime::AppDeepLinkRouter router_;
  std::unique_ptr<runtime::WebViewPool> pool_;
  std::unique_ptr<runtime::AccountSessionManager> manager_;
  std::unique_ptr<screens::AccountSessionAccounts> accounts_;
  std::unique_ptr<runtime::AdBlockWebViewHost> platformView_;
  runtime::AdBlockWebViewContext homeViews_;  // the home screen's views: the pool and the accounts
  screens::MainLoopScheduler scheduler_;
  RemotePictures pictures_;
  std::unique_ptr<home::HomeScreen> screen_;
  platform::Subscription answers_;
  int answers = 0;  // the manager's publications of its flag
};

constexpr const char kSignedOutTitle[] = "TAVIX Profile & Google Account";
constexpr const char kSignedOutStatus[] =
    "Sign in or create a Google Account once \u2014 all apps share your login automatically.";
constexpr const char kSyncedStatus[] = "Signed in & synced across YouTube, YT Music & Apps";

TEST_F(AccountSessionScreenTest, TheSheetTheAvatarAndTheCardFollowTheCookieStore) {
  server().addPage("/", "<!doctype html><title>account</title>"
                        "<a aria-label='Google Account: Ann (ann.lee@example.com)' href='#'>A</a>",
                   "text/html; charset=utf-8", "myaccount.google.com");
  server().addPage("/", "<!doctype html><title>search</title><p>no address here</p>", "text/html; charset=utf-8",
                   "www.google.com");
  start();
  openAccountSheet();
  EXPECT_EQ(labelOf("account-sheet-title"), kSignedOutTitle);
  EXPECT_FALSE(statusDotSignedIn());

  // Each step changes the cookie jar, then refreshes as the application
  // does: from the home screen (through the adapter), or by a platform's
  // finished page load (with that page's view).
  struct Step {
    const char* name;
    std::vector<platform::Cookie> add, remove;
    const char* page;  // null: the home screen's own refresh
    bool signedIn;
    bool tells;  // the home screen hears of a change (only real changes are told)
    std::string title, status, signIn, cardTitle, cardDetail;
    const char* screenshot = nullptr;
  };
  const std::string out[] = {kSignedOutTitle, kSignedOutStatus, "Sign In with Google", "Master Gmail Auto-Login",
                             "Sign in once to share Gmail across YouTube, YT Music & apps"};
  const Step steps[] = {
      {"look-alike domains",
       {{".google.attacker.example", "SID", "abc"}, {".mygoogle.example", "SAPISID", "abc"}},
       {},
       nullptr,
       false,
       false,
       out[0], out[1], out[2], out[3], out[4]},
      {"video site session, no address known",
       {{".youtube.com", "__Secure-3PSID", "abc"}},
       {},
       nullptr,
       true,
       true,
       "Google Account Connected", kSyncedStatus, "Re-Verify / Sign In Google", "Gmail Account Connected",
       kSyncedStatus},
      {"the account page shows the address",
       {{".google.com", "SID", "abc"}},
       {},
       "http://myaccount.google.com/",
       true,
       true,
       "Google Account Connected", "ann.lee@example.com", "Re-Verify / Sign In Google", "Gmail Account Connected",
       "ann.lee@example.com \u2022 Synced across apps", "account-sheet-signed-in.png"},
      {"signed out",
       {},
       {{".youtube.com", "__Secure-3PSID", "abc"}, {".google.com", "SID", "abc"}},
       "http://www.google.com/",
       false,
       true,
       out[0], out[1], out[2], out[3], out[4]},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto& cookie : step.add) addCookie(cookie);
    for (const auto& cookie : step.remove) deleteCookie(cookie);
    int before = answers, told = 0;
    platform::Subscription telling = accounts_->observe([&] { ++told; });
    if (step.page) {
      loadPlatformPage(step.page);
    } else {
      accounts_->refreshSessionState();  // as the home model calls it
    }
    ASSERT_TRUE(runUntil([&] { return answers > before; }));
    // An address read from the page arrives after the flag.
    runUntil([&] { return labelOf("account-sheet-status") == step.status; }, std::chrono::milliseconds(10000));
    drainMainContext();
    EXPECT_EQ(told > 0, step.tells) << told;
    EXPECT_EQ(manager_->isGoogleSignedIn.get(), step.signedIn);
    EXPECT_EQ(labelOf("account-sheet-title"), step.title);
    EXPECT_EQ(labelOf("account-sheet-status"), step.status);
    EXPECT_EQ(labelOf("account-sheet-sign-in-label"), step.signIn);
    EXPECT_EQ(statusDotSignedIn(), step.signedIn);
    std::vector<std::string> card = textsOf("tirn-account-card");
    ASSERT_GE(card.size(), 2u);
    EXPECT_EQ(card[0], step.cardTitle);
    EXPECT_EQ(card[1], step.cardDetail);
    if (step.screenshot) shot(root(), step.screenshot);
  }
  // Signing out forgot the address, also for the next start.
  EXPECT_EQ(accounts_->googleEmail(), "");
  EXPECT_FALSE(defaults_->value(runtime::AccountSessionManager::kEmailKey));
}

TEST_F(AccountSessionScreenTest, TheAvatarsOutlineAndDotShowTheSessionWithTheSheetClosed) {
  addCookie({".google.com", "HSID", "abc"});
  start();  // its first appearance refreshes the accounts
  ASSERT_TRUE(runUntil([&] { return statusDotSignedIn(); }));
  Picture signedIn = shot(root(), "account-avatar-signed-in.png");
  deleteCookie({".google.com", "HSID", "abc"});
  accounts_->refreshSessionState();
  ASSERT_TRUE(runUntil([&] { return !statusDotSignedIn(); }));
  Picture signedOut = shot(root(), "account-avatar-signed-out.png");

  // The dot's fill: green signed in, the accent violet signed out.
  GtkWidget* dot = named("tirn-avatar-status");
  graphene_rect_t b = boundsIn(dot, root());
  int x = static_cast<int>(b.origin.x + b.size.width / 2), y = static_cast<int>(b.origin.y + b.size.height / 2);
  for (auto [picture, rgb] : {std::pair{&signedIn, 0x30d158u}, std::pair{&signedOut, 0xb873ffu}}) {
    Picture::Pixel pixel = picture->at(x, y);
    EXPECT_TRUE(near(pixel, rgb, 24)) << std::hex << rgb << " vs " << std::dec << pixel.r << "," << pixel.g << ","
                                      << pixel.b;
  }
}

TEST_F(AccountSessionScreenTest, APhotoFromTheFileChooserIsStoredAndShownInTheHeaderAndEscapeClosesTheSheet) {
  // The picture folder holds a large photo and a text file.
  const std::string folder = profile().root() + "/Pictures";
  g_mkdir_with_parents(folder.c_str(), 0700);
  const std::string photoPath = folder + "/beach.jpg";
  ASSERT_TRUE(gdk_pixbuf_save(solidImage(4000, 3000, 0x20c0a0ff).get(), photoPath.c_str(), "jpeg", nullptr, nullptr));
  ASSERT_TRUE(writeFile(folder + "/notes.txt", "not a photo"));

  start();
  openAccountSheet();
  g_signal_emit_by_name(named("account-sheet-photo"), "clicked");
  // Without a desktop portal the native chooser is GTK's own dialog.
  GtkWidget* chooser = nullptr;
  ASSERT_TRUE(runUntil([&] { return (chooser = shownFileChooser()) != nullptr; }));
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(chooser)), std::string("Set Profile Photo"));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), screen_->window());
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(chooser)));
  // Images only: one filter, chosen, which takes pictures and nothing else.
  GListModel* filters = gtk_file_chooser_get_filters(GTK_FILE_CHOOSER(chooser));
  EXPECT_EQ(g_list_model_get_n_items(filters), 1u);
  g_object_unref(filters);
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
  ASSERT_NE(filter, nullptr);
  struct Kind {
    const char* contentType;
    bool taken;
  };
  for (const Kind& kind : {Kind{"image/jpeg", true}, Kind{"image/png", true}, Kind{"image/gif", true},
                           Kind{"text/plain", false}, Kind{"video/mp4", false}, Kind{"application/pdf", false}}) {
    SCOPED_TRACE(kind.contentType);
    EXPECT_EQ(filterTakes(filter, kind.contentType), kind.taken);
  }

  // Pick the photo in the dialog and press its Open button.
  GFile* folderFile = g_file_new_for_path(folder.c_str());
  GFile* photoFile = g_file_new_for_path(photoPath.c_str());
  ASSERT_TRUE(gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folderFile, nullptr));
  // The folder's listing loads first; a file set before is not selected.
  ASSERT_TRUE(runUntil([&] {
    GFile* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    bool there = current && g_file_equal(current, folderFile);
    if (current) g_object_unref(current);
    return there;
  }));
  settle(std::chrono::milliseconds(500));
  ASSERT_TRUE(gtk_file_chooser_set_file(GTK_FILE_CHOOSER(chooser), photoFile, nullptr));
  ASSERT_TRUE(runUntil([&] {
    GFile* selected = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser));
    bool same = selected && g_file_equal(selected, photoFile);
    if (selected) g_object_unref(selected);
    return same;
  }));
  shot(chooser, "account-photo-chooser.png");
  GtkWidget* open = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_NE(open, nullptr);
  g_signal_emit_by_name(open, "clicked");
  const std::string avatarPath = screens::TavixProfileStorage::avatarPath();
  ASSERT_TRUE(runUntil([&] { return g_file_test(avatarPath.c_str(), G_FILE_TEST_EXISTS); },
                       std::chrono::milliseconds(10000)));
  g_object_unref(photoFile);
  g_object_unref(folderFile);
  EXPECT_EQ(shownFileChooser(), nullptr);

  // Stored at 512 x 384 and shown so.
  auto stored = screens::TavixProfileStorage::loadAvatar();
  ASSERT_TRUE(stored);
  EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), 512);
  EXPECT_EQ(gdk_pixbuf_get_height(stored.get()), 384);
  ASSERT_TRUE(runUntil([&] { return isShown(named("account-sheet-remove")); }));
  EXPECT_EQ(textsOf("account-sheet-photo"), std::vector<std::string>{"Change Photo"});

  // A real Escape key press closes the sheet, as a swipe would.
  ASSERT_TRUE(pressKey(screen_->window(), "Escape"));
  ASSERT_TRUE(runUntil([&] { return !home::HomeScreenProbe::model(*screen_).showAccountSheet(); }));
  ASSERT_TRUE(runUntil([&] {
    GtkWidget* title = named("account-sheet-title");
    return !title || !isShown(title);
  }, std::chrono::milliseconds(5000)));

  // The header's avatar shows the photo; so does the next start's, read
  // from the stored file.
  for (const char* run : {"now", "after a restart"}) {
    SCOPED_TRACE(run);
    if (std::string(run) != "now") start();
    Picture header =
        shot(root(), std::string("account-header-photo-") + (std::string(run) == "now" ? "now" : "restart") + ".png");
    graphene_rect_t b = boundsIn(named("tirn-avatar-image"), root());
    Picture::Pixel centre = header.at(static_cast<int>(b.origin.x + b.size.width / 2),
                                      static_cast<int>(b.origin.y + b.size.height / 2));
    EXPECT_TRUE(near(centre, 0x20c0a0, 16)) << centre.r << "," << centre.g << "," << centre.b;
  }
}

}  // namespace
}  // namespace tirn::testing
