// Screens in another language under Xvfb: with the catalog of the made-up
// test language "xx" bound, the sheets show its fixed texts (titles, bar
// buttons, section headers, placeholders, captions with a value put in)
// and their accessible names follow, while texts that come from data
// (catalog names and subtitles, the numbered steps) are shown as they are,
// even where the catalog holds the very same words.
#include <adwaita.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/home/browser_workspace_view.h"
#include "app/home/home_hub_view.h"
#include "app/home/home_theme.h"
#include "app/home/user_defaults_home_settings.h"
#include "app/screens/account_sheet_model.h"
#include "app/screens/add_platform_view.h"
#include "app/screens/install_to_home_view.h"
#include "app/screens/load_indicator_model.h"
#include "app/screens/privacy_notice_model.h"
#include "app/screens/sheet_host.h"
#include "app/screens/ui_helpers.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/app/runtime/translated_texts_support.h"
#include "tests/app/screens/no_images_support.h"
#include "tests/app/screens/screens_probes_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

namespace tirn::screens {
namespace {

// Accessible names are read through GTK's test context.
const bool kTestAccessibility = [] {
  g_setenv("GTK_A11Y", "test", TRUE);
  return true;
}();

// Every label on screen under `root`.
void collectTexts(GtkWidget* root, std::vector<std::string>& out) {
  if (!gtk_widget_get_visible(root)) return;
  if (GTK_IS_LABEL(root) && gtk_widget_get_mapped(root)) out.push_back(gtk_label_get_text(GTK_LABEL(root)));
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child))
    collectTexts(child, out);
}

bool hasAccessibleName(GtkWidget* widget, const char* name) {
  char* mismatch = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, name);
  bool same = mismatch == nullptr;
  g_free(mismatch);
  return same;
}

class LocalizedScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { adw_init(); }
  void SetUp() override {
    home::installHomeTheme();
    window_ = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window_, 390, 844);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), gtk_label_new(""));
    gtk_window_set_child(window_, overlay);
    host_ = std::make_unique<SheetHost>();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), host_->widget());
    gtk_window_present(window_);
    ASSERT_TRUE(testing::runUntil([this] { return gtk_widget_get_mapped(GTK_WIDGET(window_)); }));
  }
  void TearDown() override {
    host_.reset();
    gtk_window_destroy(window_);
    testing::drainMainContext();
  }
  // Shows `content` in the sheet pane and returns every text on screen.
  std::vector<std::string> present(GtkWidget* content, SheetOptions options, const std::string& screenshot) {
    host_->present(content, std::move(options), {});
    EXPECT_TRUE(testing::runUntil([this] { return screens::SheetHostProbe::isRevealed(*host_); },
                                  std::chrono::milliseconds(5000)));
    testing::snapshotWidget(GTK_WIDGET(window_), testing::screenshotPath(screenshot));
    std::vector<std::string> texts;
    collectTexts(host_->widget(), texts);
    return texts;
  }

  GtkWindow* window_ = nullptr;
  std::unique_ptr<SheetHost> host_;
};

TEST_F(LocalizedScreensTest, SheetsShowTheCatalogsFixedTextsAndDataAsItIs) {
  testing::TranslatedTexts xx;
  testing::FakeDnsShield handOver;
  runtime::TirnPlatform twitch{.id = "twitch", .name = "Twitch", .subtitle = "App Mode • Live streams",
                               .urlString = "https://m.twitch.tv/", .systemIcon = "play.tv.fill",
                               .accentHex = "purple"};
  auto add = std::make_shared<AddPlatformSheet>(nullptr, nullptr);
  testing::RemotePictures pictures;
  auto install = std::make_shared<InstallToHomeSheet>(twitch, handOver, pictures.icons);

  struct Case {
    const char* screenshot;
    GtkWidget* content;
    SheetOptions options;
    std::vector<std::string> shown;   // translated fixed texts and verbatim data
    std::vector<std::string> absent;  // the English keys, and data translated by mistake
    std::vector<std::pair<GtkWidget*, const char*>> accessibleNames;
  };
  const Case cases[] = {
      {"localized-add-platform.png", add->widget(), add->options(),
       {"Appli dazu", "Lass", "Dazu", "Flott dazu", "Eigene Seite", "Name (z. B. Hotstar)",
        // Catalog names and subtitles, though the catalog translates them.
        "Twitch", "App Mode • Live streams", "Wikipedia"},
       {"Add App", "Cancel", "Quick Add Popular Apps", "Custom App / Website", "Zwitsch",
        "FALSCH: Untertitel übersetzt"},
       {{add->options().confirmButton, "Dazu"}, {testing::findByName(host_->widget(), "sheet-close"), "Lass"}}},
      {"localized-install-to-home.png", install->widget(), install->options(),
       {"Symbol einbauen", "Zu", "Twitch einbauen", "Echtes Twitch-Logo", "Twitch-Symbol laden",
        // The numbered steps are shown as they are, name and all.
        "Tap 'Download Twitch App Icon' above and tap 'Allow' in Safari.", "1", "2", "3"},
       {"Install App Icon", "Close", "Install Twitch", "Download Twitch App Icon", "Zwitsch"},
       {{testing::findByName(install->widget(), "install-download"), "Twitch-Symbol laden"}, {testing::findByName(host_->widget(), "sheet-close"), "Zu"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenshot);
    std::vector<std::string> texts = present(c.content, c.options, c.screenshot);
    for (const std::string& text : c.shown) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "not shown: " << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end()) << "shown: " << text;
    }
    for (const auto& [widget, name] : c.accessibleNames) EXPECT_TRUE(hasAccessibleName(widget, name)) << name;
  }
}

TEST_F(LocalizedScreensTest, TheHubShowsTheCatalogsFixedTextsAndTheCatalogNamesAsTheyAre) {
  testing::TranslatedTexts xx;
  testing::TemporaryProfile profile;
  platform::UserDefaults defaults(profile.defaultsPath());
  runtime::PlatformStore store(defaults);
  home::UserDefaultsHomeSettings settings(defaults);
  settings.setPrivacyNoticeSeen(true);
  runtime::AppDeepLinkRouter router;
  testing::FakeConfiguration configuration;
  testing::FakeUpdates updates;
  testing::FakeDnsShield dns;
  testing::FakeAccounts accounts;
  testing::FakePool pool;
  testing::FakeOpener opener;
  testing::FakeClipboard clipboard;
  testing::FakeScheduler scheduler;
  testing::NoImages images;
  testing::RemotePictures pictures;
  home::HomeModel model(home::HomeServices{store, router, configuration, updates, dns, accounts, pool, opener,
                                           clipboard, scheduler, settings});
  home::installHomeTheme();
  home::HomeHubView* hub = home::HomeHubView::create(model, scheduler, images, pictures.icons, nullptr);
  GtkWidget* overlay = gtk_window_get_child(window_);
  gtk_overlay_set_child(GTK_OVERLAY(overlay), hub->widget());
  testing::snapshotWidget(GTK_WIDGET(window_), testing::screenshotPath("localized-hub.png"));

  std::vector<std::string> texts;
  collectTexts(hub->widget(), texts);
  auto shown = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
  // Section title and row buttons from the catalog; the placeholder too.
  EXPECT_TRUE(shown("🔥 Beliebt"));
  EXPECT_FALSE(shown("\U0001F525 Popular Apps"));
  EXPECT_TRUE(shown("Auf"));
  EXPECT_FALSE(shown("Open"));
  GtkWidget* field = testing::findByName(hub->widget(), "tirn-search-field");
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(gtk_text_get_placeholder_text(GTK_TEXT(field)), "Suche …");
  EXPECT_TRUE(hasAccessibleName(field, "Suche …"));
  // Entry names, although the catalog holds them.
  EXPECT_TRUE(shown("YouTube"));
  EXPECT_FALSE(shown("FALSCH: Name übersetzt"));

  // The private browser's start page: its heading and placeholder from the
  // catalog, the quick sites' names as they are.
  runtime::WebProgressState progress;
  const auto& builtIns = runtime::TirnPlatform::builtIns();
  auto browser = std::find_if(builtIns.begin(), builtIns.end(), [](const auto& p) { return p.id == "browser"; });
  ASSERT_NE(browser, builtIns.end());
  model.openPlatform(*browser);
  ASSERT_TRUE(model.browserShowingStartPage());
  home::BrowserWorkspaceView start(model, *browser, progress);
  gtk_overlay_set_child(GTK_OVERLAY(overlay), start.widget());
  testing::snapshotWidget(GTK_WIDGET(window_), testing::screenshotPath("localized-browser-start.png"));
  texts.clear();
  collectTexts(start.widget(), texts);
  EXPECT_TRUE(shown("Flotte Seiten"));
  EXPECT_FALSE(shown("Quick Sites"));
  EXPECT_TRUE(shown("YouTube"));
  EXPECT_FALSE(shown("FALSCH: Name übersetzt"));
  std::vector<GtkWidget*> fields = testing::findAllOfType(start.widget(), GTK_TYPE_TEXT);
  ASSERT_FALSE(fields.empty());
  EXPECT_STREQ(gtk_text_get_placeholder_text(GTK_TEXT(fields.front())), "Suche im Netz …");
  gtk_overlay_set_child(GTK_OVERLAY(overlay), nullptr);
}

TEST_F(LocalizedScreensTest, TextsChosenByStateAreLookedUpAndDataFallbacksAreNot) {
  testing::TranslatedTexts xx;
  // The account sheet: the row caption is a fixed text, the title (even its
  // fixed fallback) is shown verbatim.
  AccountSheetTexts account = accountSheetTexts({.profileName = "  ", .isGoogleSignedIn = true});
  EXPECT_EQ(account.title, "Google Account Connected");
  EXPECT_EQ(accountSheetTexts({}).signInLabel, "Mit Google rein");
  // A notice link without a label of its own keeps the verbatim fallback.
  std::vector<NoticeCard> cards = noticeCards({{.id = "n1", .title = "Twitch", .linkUrl = "https://a.example"}});
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].title, "Twitch");
  EXPECT_EQ(cards[0].linkLabel, "Open Link →");
  // The load indicator's caption, with the platform's name put in.
  EXPECT_EQ(openingText("Twitch"), "Öffne Twitch …");
}

}  // namespace
}  // namespace tirn::screens
