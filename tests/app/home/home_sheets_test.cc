// The home screen's sheets and server screens in a real window under Xvfb,
// over the real catalog store, user defaults, profile photo storage and
// home model, with recording fakes for the services that are not local.
#include "app/home/home_sheets.h"

#include <adwaita.h>
#include <gtest/gtest.h>


#include "app/home/user_defaults_home_settings.h"
#include "app/screens/account_sheet_model.h"
#include "app/screens/add_platform_model.h"
#include "app/screens/profile_storage.h"
#include "tests/app/home/home_probes_support.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/app/screens/screens_probes_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

namespace tirn::home {
namespace {

using screens::SheetKind;
using testing::runUntil;

// --- Window helpers ---

// Saves what `widget` shows as a PNG and returns the picture.
testing::Picture saveScreenshot(GtkWidget* widget, const std::string& name) {
  // ASSERT cannot be used in a function that returns a value, so a failed snapshot is recorded
  // with its name and the empty picture is still returned.
  testing::Picture picture = testing::snapshotWidget(widget, testing::screenshotPath(name));
  EXPECT_FALSE(picture.empty()) << name;
  return picture;
}

// The centre of `widget` in `window` coordinates.
graphene_point_t centreOf(GtkWidget* widget, GtkWidget* window) {
  // The centre is first computed in the widget's own coordinates, so a button of 200 by 40 gives
  // (100, 20), and then translated to the window's.
  graphene_point_t centre = GRAPHENE_POINT_INIT(float(gtk_widget_get_width(widget)) / 2,
                                                float(gtk_widget_get_height(widget)) / 2);
  graphene_point_t out;
  EXPECT_TRUE(gtk_widget_compute_point(widget, window, &centre, &out));
  return out;
}

// Emitting the signal reaches the handlers even on a disabled button, so sensitivity is checked
// first. Draining the main context afterwards lets work posted by the handler finish before the
// caller looks at the result.
void click(GtkWidget* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(gtk_widget_is_sensitive(button));
  g_signal_emit_by_name(button, "clicked");
  testing::drainMainContext();
}

std::string labelText(GtkWidget* label) { return gtk_label_get_text(GTK_LABEL(label)); }

// Every label text under `root`, in tree order.
void collectTexts(GtkWidget* root, std::vector<std::string>& out) {
  // This reads the label's own visible flag and not that of its parents, so a label inside a
  // hidden container is still collected.
  if (GTK_IS_LABEL(root) && gtk_widget_get_visible(root)) out.push_back(gtk_label_get_text(GTK_LABEL(root)));
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
    collectTexts(child, out);
}
// The whole label has to match; part of a longer text does not count.
bool showsText(GtkWidget* root, const std::string& text) {
  std::vector<std::string> texts;
  collectTexts(root, texts);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A new pixbuf has undefined contents, so it is filled with one opaque colour. The adopting
// pointer takes over the reference from gdk_pixbuf_new, and the caller owns the result.
platform::GObjectPtr<GdkPixbuf> photo(int width, int height) {
  auto image = platform::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  gdk_pixbuf_fill(image.get(), 0xd04080ff);
  return image;
}

// One run of the application's home screen: everything a restart makes anew.
struct HomeRun {
  // Builds the services and the model first, then the window with an overlay, and at last the
  // sheets, which need both. On return the window is normally mapped, so sheets can be shown and
  // pictures taken.
  explicit HomeRun(testing::TemporaryProfile& profile)
      : defaults(profile.defaultsPath()),
        store(defaults),
        settings(defaults),
        profileState(settings),
        model(HomeServices{store, router, configuration, updates, dns, accounts, pool, opener, clipboard, scheduler,
                           settings}) {
    updates.server = "https://updates.example.org";  // where the update popup's downloads point
    window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 390, 844);
    overlay = gtk_overlay_new();
    GtkWidget* base = gtk_label_new("Home screen");
    gtk_widget_add_css_class(base, "title-1");
    gtk_overlay_set_child(GTK_OVERLAY(overlay), base);
    gtk_window_set_child(window, overlay);
    // The cache action is replaced by a counter, so a test can tell how often clearing was asked
    // for.
    sheets = std::make_unique<HomeSheets>(
        window, HomeSheetsServices{model, store, [this] { ++cacheClears; }, profileState, pictures.icons});
    sheets->attach(GTK_OVERLAY(overlay));
    gtk_window_present(window);
    // Widgets have no useful size or picture before the window is mapped. A timeout is not
    // reported here and would show up in the checks that follow.
    runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(window)); });
  }
  // The sheets go first because they were built on the window and the model. Draining comes last
  // in the body, so callbacks still queued run while the members exist.
  ~HomeRun() {
    sheets.reset();
    gtk_window_destroy(window);
    testing::drainMainContext();
  }
  screens::SheetHost& host() { return home::HomeSheetsProbe::host(*sheets); }
  screens::SheetArbiter& arbiter() { return home::HomeSheetsProbe::arbiter(*sheets); }
  // Waits until `kind` is on screen and its pane has slid in.
  bool showsSheet(SheetKind kind) {
    // The arbiter names the sheet before the slide-in has ended, so both conditions are needed;
    // otherwise a screenshot could catch the pane halfway. The result is false after five seconds.
    return runUntil([&] { return arbiter().presented.get() == kind && screens::SheetHostProbe::isRevealed(host()); },
                    std::chrono::milliseconds(5000));
  }
  bool showsNoSheet() {
    // A dismissed sheet may still be sliding out, so the host's widget has to be hidden as well.
    return runUntil(
        [&] { return !screens::SheetHostProbe::isPresented(host()) && !gtk_widget_get_visible(host().widget()); },
                    std::chrono::milliseconds(5000));
  }

  // The order matters: store and settings take defaults, profileState takes settings, and the
  // model takes the services above it. Destruction runs the other way round.
  platform::UserDefaults defaults;
  runtime::PlatformStore store;
  UserDefaultsHomeSettings settings;
  screens::ProfileState profileState;
  runtime::AppDeepLinkRouter router;
  testing::FakeConfiguration configuration;
  testing::FakeUpdates updates;
  testing::FakeDnsShield dns;
  testing::FakeAccounts accounts;
  testing::FakePool pool;
  testing::FakeOpener opener;
  testing::FakeClipboard clipboard;
  testing::FakeScheduler scheduler;
  testing::RemotePictures pictures;
  HomeModel model;
  int cacheClears = 0;
  GtkWindow* window;
  GtkWidget* overlay;
  std::unique_ptr<HomeSheets> sheets;
};

class HomeSheetsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, because GTK widgets cannot be created until the
  // libraries are initialised.
  static void SetUpTestSuite() { adw_init(); }
  // Each test gets a new profile. Two HomeRun objects in one test share it, which is how a restart
  // finds what the earlier run saved.
  testing::TemporaryProfile profile_;
};

TEST_F(HomeSheetsTest, PrivacyNoticeOnFirstStartAcknowledgedAndNotShownAfterARestart) {
  {
    // The block ends the first run completely before the restarted one opens the same profile.
    HomeRun run(profile_);
    // The first notice has a link but no button text, so the default "Open Link →" appears. The
    // second has a button text but no link and gets no button, which leaves exactly one link.
    // Acknowledging moves the last seen time to 200, the newer of the two.
    run.configuration.value.notices = {
        {"n2", "Server upgrade", "New servers are live.", "tirn://open/browser", "", 200},
        {"n1", "Welcome", "Thanks for trying Tirn.", "", "ignored", 100}};
    run.model.appear();
    ASSERT_TRUE(run.showsSheet(SheetKind::kPrivacyNotice));
    screens::TavixPrivacyNoticeSheet* sheet = home::HomeSheetsProbe::privacySheet(*run.sheets);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(showsText(sheet->widget(), "Server upgrade"));
    EXPECT_TRUE(showsText(sheet->widget(), "Open Link →"));
    EXPECT_EQ(testing::findAllByPrefix(sheet->widget(), "privacy-notice-link").size(), 1u);
    saveScreenshot(GTK_WIDGET(run.window), "sheet_privacy_notice.png");

    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(sheet->widget()));
    // The adjustment limits the value to the upper bound less the page size, so passing the upper
    // bound scrolls to the very end.
    gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
    saveScreenshot(GTK_WIDGET(run.window), "sheet_privacy_notice_bottom.png");

    click(testing::findByName(sheet->widget(), "privacy-clear-cache"));
    EXPECT_EQ(run.cacheClears, 1);
    EXPECT_TRUE(showsText(sheet->widget(), "Temporary Cache Cleared (Logins Safe ✓)"));

    click(testing::findByName(sheet->widget(), "privacy-acknowledge"));
    EXPECT_TRUE(run.showsNoSheet());
    EXPECT_TRUE(run.settings.privacyNoticeSeen());
    EXPECT_EQ(run.configuration.lastSeen, 200);
  }
  // The fakes start empty again, so the sheet stays away because of the setting saved in the
  // profile.
  HomeRun restarted(profile_);
  restarted.model.appear();
  testing::drainMainContext();
  EXPECT_EQ(restarted.arbiter().presented.get(), std::nullopt);
  EXPECT_FALSE(gtk_widget_get_visible(restarted.host().widget()));
}

TEST_F(HomeSheetsTest, CloseAndEscapeLeaveTheNoticeUnacknowledged) {
  HomeRun run(profile_);
  run.model.appear();
  ASSERT_TRUE(run.showsSheet(SheetKind::kPrivacyNotice));
  // Closing resets the model's request but leaves the saved setting false, unlike the acknowledge
  // button.
  click(testing::findByName(run.host().widget(), "sheet-close"));
  EXPECT_TRUE(run.showsNoSheet());
  EXPECT_FALSE(run.model.showPrivacyNotice());
  EXPECT_FALSE(run.settings.privacyNoticeSeen());

  // The request was reset by the close, so the bell can bring the same sheet up again, this time
  // to be closed through the named action.
  run.model.bellTapped();
  ASSERT_TRUE(run.showsSheet(SheetKind::kPrivacyNotice));
  EXPECT_TRUE(gtk_widget_activate_action(run.host().widget(), screens::kSheetCloseAction, nullptr));
  EXPECT_TRUE(run.showsNoSheet());
  EXPECT_FALSE(run.model.showPrivacyNotice());

  // Escape: the host's window-wide shortcut.
  GtkShortcut* escape = nullptr;
  // The list and every item read from it come with a reference of their own, which is released
  // below.
  GListModel* controllers = gtk_widget_observe_controllers(run.host().widget());
  for (guint i = 0; i < g_list_model_get_n_items(controllers) && !escape; ++i) {
    auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
    if (GTK_IS_SHORTCUT_CONTROLLER(controller)) {
      GListModel* shortcuts = G_LIST_MODEL(controller);
      for (guint j = 0; j < g_list_model_get_n_items(shortcuts) && !escape; ++j) {
        auto* shortcut = static_cast<GtkShortcut*>(g_list_model_get_item(shortcuts, j));
        GtkShortcutTrigger* trigger = gtk_shortcut_get_trigger(shortcut);
        // The modifiers have to be zero, so a combination such as Shift with Escape would not be
        // taken for the plain key.
        if (GTK_IS_KEYVAL_TRIGGER(trigger) && gtk_keyval_trigger_get_keyval(GTK_KEYVAL_TRIGGER(trigger)) == GDK_KEY_Escape &&
            gtk_keyval_trigger_get_modifiers(GTK_KEYVAL_TRIGGER(trigger)) == 0)
          escape = shortcut;
        // The pointer kept in escape stays valid after this, because the controller on the host's
        // widget still holds the shortcut.
        g_object_unref(shortcut);
      }
      // Global scope lets the key work wherever the focus is in the window, not just inside the
      // sheet.
      EXPECT_EQ(gtk_shortcut_controller_get_scope(GTK_SHORTCUT_CONTROLLER(controller)), GTK_SHORTCUT_SCOPE_GLOBAL);
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
  ASSERT_NE(escape, nullptr);
  // The action is run directly instead of through a key event. Its return value tells whether the
  // key was used, which is false without a sheet and true with the account sheet up.
  GtkShortcutAction* action = gtk_shortcut_get_action(escape);
  // With no sheet up, Escape is left to others.
  EXPECT_FALSE(gtk_shortcut_action_activate(action, GtkShortcutActionFlags(0), run.host().widget(), nullptr));
  run.model.avatarTapped();
  ASSERT_TRUE(run.showsSheet(SheetKind::kAccount));
  EXPECT_TRUE(gtk_shortcut_action_activate(action, GtkShortcutActionFlags(0), run.host().widget(), nullptr));
  EXPECT_TRUE(run.showsNoSheet());
  EXPECT_FALSE(run.model.showAccountSheet());
}

TEST_F(HomeSheetsTest, TheBellsDotFollowsTheConfigurationsNotices) {
  HomeRun run(profile_);
  // The first-start notice is marked as seen, and the notice at 150 is newer than the last seen
  // time of 100, so the dot comes from the notice.
  run.settings.setPrivacyNoticeSeen(true);
  run.configuration.lastSeen = 100;
  run.configuration.value.notices = {{"n1", "Maintenance tonight", "Short outage.", "", "", 150}};
  // Assigning to the fake's value tells nobody; this call makes the model look again.
  run.configuration.changed();
  EXPECT_TRUE(run.model.hasUnreadNotices());
  run.model.bellTapped();
  EXPECT_FALSE(run.model.hasUnreadNotices());
  EXPECT_EQ(run.configuration.lastSeen, 150);
  ASSERT_TRUE(run.showsSheet(SheetKind::kPrivacyNotice));
  GtkWidget* sheet = home::HomeSheetsProbe::privacySheet(*run.sheets)->widget();
  EXPECT_TRUE(showsText(sheet, "Maintenance tonight"));
  // The notice has an empty link, so the sheet shows its text without a link button.
  EXPECT_TRUE(testing::findAllByPrefix(sheet, "privacy-notice-link").empty());
}

TEST_F(HomeSheetsTest, ANoticeLinkClosesTheSheetThenOpensTheLink) {
  HomeRun run(profile_);
  // The last part of the link, "browser", is the id of the entry that has to be selected once the
  // sheet is gone.
  run.configuration.value.notices = {{"n1", "Try the browser", "", "tirn://open/browser", "Open", 10}};
  run.model.bellTapped();
  ASSERT_TRUE(run.showsSheet(SheetKind::kPrivacyNotice));
  click(testing::findByName(home::HomeSheetsProbe::privacySheet(*run.sheets)->widget(), "privacy-notice-link"));
  EXPECT_TRUE(run.showsNoSheet());
  ASSERT_TRUE(run.model.selectedPlatform());
  EXPECT_EQ(run.model.selectedPlatform()->id, "browser");
}

TEST_F(HomeSheetsTest, AddingAQuickAndACustomSiteAndRemovingOneLastsOverARestart) {
  // The id outlives the first run so that the restarted one can be searched for it.
  std::string customId;
  {
    HomeRun run(profile_);
    run.model.requestAddSheet();
    ASSERT_TRUE(run.showsSheet(SheetKind::kAddPlatform));
    screens::AddPlatformSheet* sheet = home::HomeSheetsProbe::addSheet(*run.sheets);
    // Nothing has been typed yet, so there is nothing to confirm.
    EXPECT_FALSE(gtk_widget_is_sensitive(sheet->options().confirmButton));
    saveScreenshot(GTK_WIDGET(run.window), "sheet_add_platform.png");
    // A quick entry's row carries the entry's name as its widget name. Activating it adds the site
    // and closes the sheet without the confirm button.
    g_signal_emit_by_name(testing::findByName(sheet->widget(), screens::quickAddPlatforms().front().name), "activated");  // Twitch
    EXPECT_TRUE(run.showsNoSheet());
    EXPECT_FALSE(run.model.showAddSheet());
    EXPECT_EQ(run.store.platforms.get().back().name, "Twitch");

    run.model.requestAddSheet();
    ASSERT_TRUE(run.showsSheet(SheetKind::kAddPlatform));
    sheet = home::HomeSheetsProbe::addSheet(*run.sheets);
    // A lone newline is not an empty string, yet it leaves no name once trimmed. The address typed
    // next is usable, so the disabled button is down to the name.
    gtk_editable_set_text(GTK_EDITABLE(testing::findByName(sheet->widget(), "add-platform-name")), "\n");
    gtk_editable_set_text(GTK_EDITABLE(testing::findByName(sheet->widget(), "add-platform-url")), "hotstar.com");
    EXPECT_FALSE(gtk_widget_is_sensitive(sheet->options().confirmButton));  // the store would drop that name
    gtk_editable_set_text(GTK_EDITABLE(testing::findByName(sheet->widget(), "add-platform-name")), "  Hotstar ");
    EXPECT_TRUE(gtk_widget_is_sensitive(sheet->options().confirmButton));
    // The rows' titles move up above the typed texts in a short animation;
    // the picture shows where they end.
    runUntil([] { return false; }, std::chrono::milliseconds(600));
    saveScreenshot(GTK_WIDGET(run.window), "sheet_add_platform_typed.png");
    click(sheet->options().confirmButton);
    EXPECT_TRUE(run.showsNoSheet());
    const runtime::TirnPlatform& custom = run.store.platforms.get().back();
    EXPECT_EQ(custom.name, "Hotstar");
    EXPECT_EQ(custom.urlString, "https://hotstar.com");
    EXPECT_EQ(custom.subtitle, "App Mode • Ad-free");
    EXPECT_EQ(custom.accentHex, "mint");
    // The id is copied before the removal, because custom refers to an entry that the removal
    // takes out of the store's list.
    customId = custom.id;
    run.model.removeUserSite(custom);
    EXPECT_NE(run.store.platforms.get().back().id, customId);
  }
  HomeRun restarted(profile_);
  const auto& platforms = restarted.store.platforms.get();
  // Twitch was added before Hotstar, so it is last again after the removal, and the restarted
  // store has to agree.
  EXPECT_EQ(platforms.back().name, "Twitch");
  EXPECT_TRUE(std::none_of(platforms.begin(), platforms.end(), [&](const auto& p) { return p.id == customId; }));
}

TEST_F(HomeSheetsTest, OneSheetAtATime) {
  HomeRun run(profile_);
  run.model.requestAddSheet();
  ASSERT_TRUE(run.showsSheet(SheetKind::kAddPlatform));
  run.model.bellTapped();  // waits behind the add sheet
  testing::drainMainContext();
  // The bell's request is kept but does not push out the sheet that is already up.
  EXPECT_EQ(run.arbiter().presented.get(), SheetKind::kAddPlatform);
  click(testing::findByName(run.host().widget(), "sheet-close"));  // "Cancel"
  // Closing the add sheet lets the waiting notice through without a second tap on the bell. It
  // also resets the add request, so that sheet does not come back.
  ASSERT_TRUE(run.showsSheet(SheetKind::kPrivacyNotice));
  EXPECT_FALSE(run.model.showAddSheet());
}

TEST_F(HomeSheetsTest, InstallSheetShowsWhetherTheHandOverStarted) {
  HomeRun run(profile_);
  runtime::TirnPlatform youtube = runtime::TirnPlatform::builtIns().front();
  run.model.requestInstall(youtube);
  ASSERT_TRUE(run.showsSheet(SheetKind::kInstallToHome));
  screens::InstallToHomeSheet* sheet = home::HomeSheetsProbe::installSheet(*run.sheets);
  EXPECT_TRUE(showsText(sheet->widget(), "Install " + youtube.name));
  EXPECT_TRUE(showsText(sheet->widget(), "Download " + youtube.name + " App Icon"));
  saveScreenshot(GTK_WIDGET(run.window), "sheet_install_to_home.png");

  click(testing::findByName(sheet->widget(), "install-download"));
  // The fake keeps the callback in pending, so the hand-over stays open until the test answers it.
  ASSERT_EQ(run.dns.installed, std::vector<std::string>{youtube.id});
  // The button is disabled while an answer is awaited, so a second click cannot start another
  // hand-over. The failure below enables it again, which the next click relies on.
  EXPECT_FALSE(gtk_widget_is_sensitive(testing::findByName(sheet->widget(), "install-download")));
  run.dns.pending.back()(false);
  EXPECT_TRUE(showsText(sheet->widget(), "Could not start local profile installer"));
  saveScreenshot(GTK_WIDGET(run.window), "sheet_install_to_home_failed.png");

  // The second request is added behind the first, so back() is now its callback while front() is
  // still the first one.
  click(testing::findByName(sheet->widget(), "install-download"));
  run.dns.pending.back()(true);
  EXPECT_TRUE(showsText(sheet->widget(), "Downloading Profile... Tap 'Allow' in Safari"));
  EXPECT_FALSE(showsText(sheet->widget(), "Could not start local profile installer"));
  auto started = saveScreenshot(GTK_WIDGET(run.window), "sheet_install_to_home_started.png");
  // The green gradient of a started hand-over, seen left of the label.
  graphene_point_t button = centreOf(testing::findByName(sheet->widget(), "install-download"), GTK_WIDGET(run.window));
  testing::Picture::Pixel green = started.at(30, int(button.y));
  // A gradient has no single colour to compare with, so the limits accept a range of greens:
  // plenty of green and little red.
  EXPECT_GT(green.g, 150);
  EXPECT_LT(green.r, 60);
  click(testing::findByName(sheet->widget(), "install-open-settings"));
  EXPECT_EQ(run.dns.settingsOpened, 1);

  // Closed and opened again: the violet look again.
  click(testing::findByName(run.host().widget(), "sheet-close"));
  EXPECT_TRUE(run.showsNoSheet());
  EXPECT_FALSE(run.model.installTargetPlatform());
  run.model.requestInstall(youtube);
  ASSERT_TRUE(run.showsSheet(SheetKind::kInstallToHome));
  // The closed sheet had reached the started state, so this shows that reopening does not carry it
  // over.
  EXPECT_EQ(home::HomeSheetsProbe::installSheet(*run.sheets)->state(), screens::HandOverState::kNotStarted);
  // Another entry while the sheet is up: a sheet for that entry.
  runtime::TirnPlatform reddit = runtime::TirnPlatform::builtIns()[4];
  // The kind of sheet stays the same when the entry changes, so waiting for the kind would prove
  // nothing; the title is checked instead.
  run.model.requestInstall(reddit);
  testing::drainMainContext();
  EXPECT_TRUE(showsText(home::HomeSheetsProbe::installSheet(*run.sheets)->widget(), "Install " + reddit.name));
  // An answer for the closed sheet is dropped.
  run.dns.pending.front()(true);
  EXPECT_EQ(home::HomeSheetsProbe::installSheet(*run.sheets)->state(), screens::HandOverState::kNotStarted);
}

TEST_F(HomeSheetsTest, AccountSheetStoresAPickedPhotoAtTheRightSizeAndOpensTheAccountPage) {
  HomeRun run(profile_);
  run.model.avatarTapped();
  ASSERT_TRUE(run.showsSheet(SheetKind::kAccount));
  screens::TavixGoogleAccountSheet* sheet = home::HomeSheetsProbe::accountSheet(*run.sheets);
  EXPECT_EQ(labelText(testing::findByName(sheet->widget(), "account-sheet-title")), "TAVIX Profile & Google Account");
  // Without a photo there is nothing to remove, so the button is hidden until one has been stored.
  EXPECT_FALSE(gtk_widget_get_visible(testing::findByName(sheet->widget(), "account-sheet-remove")));
  saveScreenshot(GTK_WIDGET(run.window), "sheet_account_empty.png");

  // The name is saved as it is typed, without a confirm step, and its spaces are kept in both the
  // setting and the title.
  gtk_editable_set_text(GTK_EDITABLE(testing::findByName(sheet->widget(), "account-sheet-name")), " ann ");
  EXPECT_EQ(run.settings.profileName(), " ann ");
  EXPECT_EQ(labelText(testing::findByName(sheet->widget(), "account-sheet-title")), " ann ");
  run.accounts.signedIn = true;
  run.accounts.email = "ann@example.org";
  // The fake's fields can be set quietly; this call is what makes the open sheet update its status
  // line.
  run.accounts.changed();
  EXPECT_EQ(labelText(testing::findByName(sheet->widget(), "account-sheet-status")), "ann@example.org");

  // Two overlapping picks: a large photo, then a small one. The newest wins.
  std::string large = profile_.root() + "/large.jpg", small = profile_.root() + "/small.png";
  ASSERT_TRUE(gdk_pixbuf_save(photo(4000, 3000).get(), large.c_str(), "jpeg", nullptr, nullptr));
  ASSERT_TRUE(gdk_pixbuf_save(photo(300, 200).get(), small.c_str(), "png", nullptr, nullptr));
  GFile* largeFile = g_file_new_for_path(large.c_str());
  GFile* smallFile = g_file_new_for_path(small.c_str());
  sheet->photoChosen(largeFile);
  // The photo is handled asynchronously, so the test waits until the profile state holds a
  // picture.
  ASSERT_TRUE(runUntil([&] { return run.profileState.profileAvatar() != nullptr; }));
  // The longer side is brought down to 512 and the ratio is kept: 4000 times 0.128 is 512, and
  // 3000 times 0.128 is 384.
  EXPECT_EQ(gdk_pixbuf_get_width(run.profileState.profileAvatar()), 512);
  EXPECT_EQ(gdk_pixbuf_get_height(run.profileState.profileAvatar()), 384);
  // The picture is loaded again from storage, so the saved copy is checked as well as the one in
  // memory.
  auto stored = screens::TavixProfileStorage::loadAvatar();
  ASSERT_TRUE(stored);
  EXPECT_EQ(gdk_pixbuf_get_width(stored.get()), 512);
  EXPECT_EQ(gdk_pixbuf_get_height(stored.get()), 384);
  EXPECT_TRUE(gtk_widget_get_visible(testing::findByName(sheet->widget(), "account-sheet-remove")));
  saveScreenshot(GTK_WIDGET(run.window), "sheet_account_photo.png");

  // A pick that succeeds adds 10 and one that is turned down adds 1. The sum is 11 for one of each
  // in whatever order they answer, while two successes would give 20 and two refusals 2.
  int replaced = 0;
  run.profileState.pickPhoto(largeFile, 1, [&](bool done) { replaced += done ? 10 : 1; });
  run.profileState.pickPhoto(smallFile, 1, [&](bool done) { replaced += done ? 10 : 1; });
  ASSERT_TRUE(runUntil([&] { return replaced >= 11; }));
  EXPECT_EQ(replaced, 11);  // one replaced the photo, the other was stale
  // A width of 300 is already below 512, so the small photo is not enlarged. It also shows that
  // the later pick is the one that was kept.
  EXPECT_EQ(gdk_pixbuf_get_width(run.profileState.profileAvatar()), 300);
  EXPECT_EQ(gdk_pixbuf_get_width(screens::TavixProfileStorage::loadAvatar().get()), 300);

  // A file that is not an image changes nothing.
  std::string text = profile_.root() + "/notes.jpg";
  // The name ends in .jpg but the content is plain text, so the pick has to fail on what the file
  // holds.
  ASSERT_TRUE(testing::writeFile(text, "not an image"));
  GFile* textFile = g_file_new_for_path(text.c_str());
  bool answered = false;
  run.profileState.pickPhoto(textFile, 1, [&](bool done) {
    answered = true;
    EXPECT_FALSE(done);
  });
  // The callback refers to answered on this stack frame, so the wait also makes sure it has run
  // before the test goes on.
  ASSERT_TRUE(runUntil([&] { return answered; }));
  EXPECT_EQ(gdk_pixbuf_get_width(screens::TavixProfileStorage::loadAvatar().get()), 300);
  // The test owns these file references and gives them up once all picks have answered.
  g_object_unref(textFile);
  g_object_unref(largeFile);
  g_object_unref(smallFile);

  click(testing::findByName(sheet->widget(), "account-sheet-remove"));
  // Removal clears the picture in memory and the stored file but leaves the typed name alone.
  EXPECT_EQ(run.profileState.profileAvatar(), nullptr);
  EXPECT_FALSE(screens::TavixProfileStorage::loadAvatar());
  EXPECT_EQ(labelText(testing::findByName(sheet->widget(), "account-sheet-title")), " ann ");

  // A page entry is put in the pool for the account id, so the count of zero after signing in
  // proves that it was dropped.
  run.pool.pages[screens::kAccountEntryId] = std::nullopt;
  click(testing::findByName(sheet->widget(), "account-sheet-sign-in"));
  EXPECT_TRUE(run.showsNoSheet());
  EXPECT_FALSE(run.model.showAccountSheet());
  EXPECT_EQ(run.pool.pages.count(screens::kAccountEntryId), 0u);
  ASSERT_TRUE(run.model.selectedPlatform());
  // Signing in closes the sheet and opens the account entry at an address of its own, which the
  // model holds as the requested one.
  EXPECT_EQ(run.model.selectedPlatform()->id, "google_account");
  ASSERT_TRUE(run.model.requestedURL());
  EXPECT_EQ(run.model.requestedURL()->path(), "/ServiceLogin");
}

TEST_F(HomeSheetsTest, MaintenanceOverTheUpdatePopupFromTheConfiguration) {
  HomeRun run(profile_);
  screens::ServerRecords records;
  // The title and message are empty, so the screen has to show its built-in texts. The update is
  // set as well and stays behind the maintenance screen.
  records.maintenance = {true, "", ""};
  records.appUpdate.iosBuild = 9;
  records.appUpdate.iosVersion = "2.4";
  run.configuration.publish(records);
  screens::ServerScreenLayer& layer = home::HomeSheetsProbe::serverScreens(*run.sheets);
  ASSERT_EQ(screens::ServerScreenLayerProbe::screen(layer), screens::ServerScreen::kMaintenance);
  EXPECT_TRUE(gtk_widget_get_visible(layer.widget()));
  EXPECT_TRUE(showsText(layer.widget(), "Scheduled Maintenance"));
  EXPECT_TRUE(showsText(layer.widget(), "TAVIX is upgrading servers right now. Back shortly!"));
  auto maintenance = saveScreenshot(GTK_WIDGET(run.window), "server_maintenance.png");
  testing::Picture::Pixel backdrop = maintenance.at(5, 5);  // the dark gradient's top
  // The three channels together could reach 765, so a sum below 60 means nearly black.
  EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 60);
  click(testing::findByName(layer.widget(), "maintenance-check-button"));
  // The second click checks that the button is still enabled after the first, and each one causes
  // a fetch of its own.
  click(testing::findByName(layer.widget(), "maintenance-check-button"));
  EXPECT_EQ(run.configuration.fetches, 2);

  // The update record is unchanged, so ending the maintenance is enough to bring up the popup that
  // was waiting.
  records.maintenance.enabled = false;
  run.configuration.publish(records);
  ASSERT_EQ(screens::ServerScreenLayerProbe::screen(layer), screens::ServerScreen::kUpdate);
  EXPECT_TRUE(showsText(layer.widget(), "TAVIX Update v2.4"));
  EXPECT_TRUE(showsText(layer.widget(), "New Version Available (Build 9)"));
  saveScreenshot(GTK_WIDGET(run.window), "server_update_popup.png");
  click(testing::findByName(layer.widget(), "update-package-button"));
  // The records name no package address here, so the default file name is resolved against the
  // server set in HomeRun.
  EXPECT_EQ(run.opener.opened, std::vector<std::string>{"https://updates.example.org/TirnApp.ipa"});
  EXPECT_EQ(screens::ServerScreenLayerProbe::screen(layer), screens::ServerScreen::kUpdate);  // stays after opening
  click(testing::findByName(layer.widget(), "update-later-button"));
  EXPECT_EQ(screens::ServerScreenLayerProbe::screen(layer), screens::ServerScreen::kNone);
  // With no screen left the layer hides its widget, so it does not cover the home screen.
  EXPECT_FALSE(gtk_widget_get_visible(layer.widget()));

  // Build 10 brings the popup back although build 9 was put off with the later button.
  records.appUpdate.iosBuild = 10;
  records.appUpdate.forceUpdate = true;
  records.appUpdate.iosIpaUrl = "http://cdn.example.org/Tirn.ipa";  // not https: no button
  run.configuration.publish(records);
  ASSERT_EQ(screens::ServerScreenLayerProbe::screen(layer), screens::ServerScreen::kUpdate);
  EXPECT_TRUE(showsText(layer.widget(), "Required Update • Build 10"));
  EXPECT_EQ(testing::findByName(layer.widget(), "update-package-button"), nullptr);
  ASSERT_NE(testing::findByName(layer.widget(), "update-later-button"), nullptr);  // never a dead end
  saveScreenshot(GTK_WIDGET(run.window), "server_update_forced.png");
}

TEST_F(HomeSheetsTest, TheDnsGuideAlertAndThePopupSheet) {
  HomeRun run(profile_);
  run.dns.guide.set(true);
  // The dialog exists as soon as the value is set, without a turn of the main loop.
  GtkWidget* dialog = screens::ProfileGuideAlertProbe::dialog(home::HomeSheetsProbe::profileGuide(*run.sheets));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(ADW_IS_MESSAGE_DIALOG(dialog));
  EXPECT_STREQ(adw_message_dialog_get_heading(ADW_MESSAGE_DIALOG(dialog)), "Install DNS Shield Profile");
  // The dialog needs to be mapped before its picture is taken. The result is not checked, because
  // an empty picture is caught further down.
  runUntil([&] { return gtk_widget_get_mapped(dialog); }, std::chrono::milliseconds(3000));
  // Dark in the app's palette, whatever ran before in this process: the
  // violet panel, the responses in the accent violet.
  EXPECT_TRUE(adw_style_manager_get_dark(adw_style_manager_get_default()));
  EXPECT_TRUE(gtk_widget_has_css_class(dialog, "tirn-alert"));
  testing::Picture alert = saveScreenshot(dialog, "alert_dns_guide.png");
  ASSERT_FALSE(alert.empty());
  // The point lies close to the left edge. With a tolerance of 6, red may be 14 to 26, green 7 to
  // 19 and blue 35 to 47.
  testing::Picture::Pixel panel = alert.at(8, 40);
  EXPECT_NEAR(panel.r, 20, 6);
  EXPECT_NEAR(panel.g, 13, 6);
  EXPECT_NEAR(panel.b, 41, 6);
  bool violetResponse = false;
  // Where the letters fall depends on the font, so the lowest 40 rows are searched until one pixel
  // is close enough to the accent colour.
  for (int y = alert.height - 40; y < alert.height && !violetResponse; ++y) {
    for (int x = 0; x < alert.width && !violetResponse; ++x) violetResponse = testing::near(alert.at(x, y), 0xb873ff, 23);
  }
  EXPECT_TRUE(violetResponse) << "responses in the accent violet";
  home::HomeSheetsProbe::profileGuide(*run.sheets).respond("settings");
  EXPECT_EQ(run.dns.settingsOpened, 1);
  // Answering resets the guide value and takes the dialog down, so setting the value again could
  // open a new one.
  EXPECT_FALSE(run.dns.guide.get());
  EXPECT_EQ(screens::ProfileGuideAlertProbe::dialog(home::HomeSheetsProbe::profileGuide(*run.sheets)), nullptr);

  bool closed = false;
  GtkWidget* page = gtk_label_new("A page's popup window");
  // The popup has no request in the model; the caller passes the page and a callback that reports
  // its closing.
  run.sheets->showPopup(page, [&] { closed = true; });
  ASSERT_TRUE(run.showsSheet(SheetKind::kPopup));
  saveScreenshot(GTK_WIDGET(run.window), "sheet_popup_window.png");
  click(testing::findByName(run.host().widget(), "sheet-close"));
  // The callback has run by the time the click has been drained, before the test waits for the
  // pane to disappear.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(run.showsNoSheet());
}

}  // namespace
}  // namespace tirn::home
