#include "app/tirn_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/tirn_app_services.h"
#include "platform/cookie_store.h"
#include "tests/app/home/home_probes_support.h"
#include "tests/app/runtime/translated_texts_support.h"
#include "tests/app/runtime/web_view_pool_support.h"
#include "tests/platform/cookie_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"
#include "tests/platform/test_server_support.h"
#include "tests/platform/web_view_support.h"
#include "tests/platform/platform_probes_support.h"
#include "tests/app/runtime/runtime_probes_support.h"

namespace tirn {
namespace {

// The composition root as the program runs it, in a private profile, with
// a local warm-up page and the application id made unique for the test.
class TirnAppTest : public ::testing::Test {
 protected:
  TirnAppOptions options(const std::string& suffix) {
    TirnAppOptions options;
    // Unique per test run too: a repeated run must not meet the name an earlier one holds on the bus.
    static int runs = 0;
    options.applicationId = std::string(runtime::kApplicationId) + "." + suffix + std::to_string(getpid()) + "_" +
                            std::to_string(++runs);
    runtime::WebViewPool::Options pool;
    pool.warmupHtml = "<!doctype html><title>warm-up</title>";
    pool.warmupBaseUri = server_.url("/");
    options.poolOptions = pool;
    return options;
  }

  // A catalog entry "custom_L0CA1001" named "Local" whose page the test
  // server serves, stored before the application starts.
  void storeLocalPlatform() {
    server_.addPage("/site", "<!doctype html><title>local site</title><body>Local</body>");
    const nlohmann::json stored = nlohmann::json::array({{{"id", "custom_L0CA1001"},
                                                           {"name", "Local"},
                                                           {"subtitle", "A page of the test server"},
                                                           {"urlString", server_.url("/site")},
                                                           {"systemIcon", "globe"},
                                                           {"accentHex", "green"},
                                                           {"isBuiltIn", false}}});
    ASSERT_TRUE(testing::writeFile(profile_.defaultsPath(),
                                   nlohmann::json{{runtime::kCustomPlatformsKey, stored}}.dump()));
  }

  testing::TemporaryProfile profile_;
  testing::LocalHttpServer server_;
};

bool mapped(TirnApp& app) {
  TirnApp::Services* services = app.services();
  return services && services->home && services->home->window() &&
         gtk_widget_get_mapped(GTK_WIDGET(services->home->window()));
}

TEST_F(TirnAppTest, TheWindowIsShownBeforeTheEngineTheRuleListAndTheWarmUp) {
  // A core whose engine takes as long as the test wants.
  // (Asking the bridge whether its engine exists would wait for the build:
  // that takes the engine's lock.)
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto built = std::make_shared<std::atomic<bool>>(false);
  TirnAppOptions appOptions = options("SlowCore");
  appOptions.core = [release, built] {
    runtime::CoreFunctions core = runtime::CoreFunctions::real();
    auto build = core.engineNew;
    core.engineNew = [release, built, build](const char* extraRules) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!*release && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      TirnEngineHandle* engine = build(extraRules);
      *built = true;
      return engine;
    };
    return core;
  };
  TirnApp app(std::move(appOptions));
  ASSERT_TRUE(g_application_register(app.application(), nullptr, nullptr));
  g_application_activate(app.application());
  ASSERT_TRUE(testing::runUntil([&] { return mapped(app); }));
  TirnApp::Services& services = *app.services();
  EXPECT_FALSE(*built) << "the window waited for the engine";
  // The steps before the engine are done by then: the remote commands and
  // the lifecycle observers (the cookie policy has no reading back).
  for (platform::RemoteCommand command : platform::kRemoteCommands) {
    EXPECT_TRUE(services.remoteCommands.isEnabled(command));
  }
  EXPECT_TRUE(platform::RemoteCommandCenterProbe::isReceivingRemoteControlEvents(services.remoteCommands));
  EXPECT_NE(services.lifecycleObservers, nullptr);
  EXPECT_NE(services.windowLifecycle, nullptr);
  EXPECT_NE(services.sleepInterruptions, nullptr);

  // The warm-up view comes 0.05 s after start-up, still without an engine.
  ASSERT_TRUE(testing::runUntil([&] { return runtime::WebViewPoolProbe::warmupView(services.pool) != nullptr; }));
  EXPECT_FALSE(*built);

  *release = true;
  EXPECT_TRUE(testing::runUntil([&] { return built->load(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(runtime::TirnCoreBridgeProbe::hasEngine(services.coreBridge));
  gtk_window_destroy(services.home->window());
  testing::drainMainContext();
}

TEST_F(TirnAppTest, ALinkThatStartsTirnShowsItsPlatform) {
  storeLocalPlatform();
  TirnApp app(options("FirstLink"));
  ASSERT_TRUE(g_application_register(app.application(), nullptr, nullptr));
  // What a first start with the link on the command line does.
  GFile* file = g_file_new_for_commandline_arg("tirn://open/custom_l0ca1001");
  g_application_open(app.application(), &file, 1, "");
  g_object_unref(file);

  ASSERT_TRUE(testing::runUntil([&] { return mapped(app); }));
  TirnApp::Services& services = *app.services();
  home::HomeModel& model = home::HomeScreenProbe::model(*services.home);
  ASSERT_TRUE(testing::runUntil([&] { return model.selectedPlatform().has_value(); }));
  EXPECT_EQ(model.selectedPlatform()->id, "custom_L0CA1001");
  GtkWindow* window = services.home->window();
  EXPECT_STREQ(gtk_window_get_title(window), "Tirn \u2014 Local");
  // The platform's view is the one on screen.
  WebKitWebView* shown = nullptr;
  std::vector<GtkWidget*> pending{GTK_WIDGET(window)};
  while (!pending.empty()) {
    GtkWidget* widget = pending.back();
    pending.pop_back();
    if (WEBKIT_IS_WEB_VIEW(widget) && gtk_widget_get_visible(widget)) shown = WEBKIT_WEB_VIEW(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
      pending.push_back(child);
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(testing::runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(shown)); }));
  EXPECT_EQ(webkit_web_view_get_uri(shown), server_.url("/site"));
  // It is the platform's pooled blocking web view: the bootstrap script and
  // the page bridge the composition root gives every view are in its page.
  EXPECT_EQ(services.pool.webView("custom_L0CA1001"), shown);
  EXPECT_TRUE(testing::waitForScript(shown, "window.__tirnBootstrapped === true"));
  gtk_window_destroy(window);
  testing::drainMainContext();
}

// Run as a second process by the test below (the same program, this test
// alone, with TIRN_TEST_APP_ID and TIRN_TEST_LINK set): a second start of
// the application with a link, which hands the link to the running
// instance and ends.
TEST(TirnAppSecondStart, Process) {
  const char* id = g_getenv("TIRN_TEST_APP_ID");
  const char* link = g_getenv("TIRN_TEST_LINK");
  if (!id || !link) GTEST_SKIP() << "only run by ASecondStartHandsItsLinkToTheRunningInstance";
  runtime::AppDeepLinkRouter router;
  runtime::TirnApplication application(router, id);
  int startups = 0;
  application.onStartup = [&](GtkApplication*) { ++startups; };
  std::string arg1 = link;
  char arg0[] = "tirn";
  char* argv[] = {arg0, arg1.data(), nullptr};
  EXPECT_EQ(application.run(2, argv), 0);
  EXPECT_EQ(startups, 0) << "the second start became a primary instance";
  EXPECT_EQ(router.pendingPlatformId.get(), std::nullopt) << "the link stayed here";
}

TEST_F(TirnAppTest, ASecondStartHandsItsLinkToTheRunningInstance) {
  storeLocalPlatform();
  TirnAppOptions appOptions = options("SecondStart");
  const std::string id = appOptions.applicationId;
  TirnApp app(std::move(appOptions));
  ASSERT_TRUE(g_application_register(app.application(), nullptr, nullptr));
  g_application_activate(app.application());
  ASSERT_TRUE(testing::runUntil([&] { return mapped(app); }));
  ASSERT_EQ(home::HomeScreenProbe::model(*app.services()->home).selectedPlatform(), std::nullopt);

  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  std::string program = self ? self : "";
  g_free(self);
  std::string filter = "--gtest_filter=TirnAppSecondStart.Process";
  char* argv[] = {program.data(), filter.data(), nullptr};
  gchar** environment = g_get_environ();
  environment = g_environ_setenv(environment, "TIRN_TEST_APP_ID", id.c_str(), TRUE);
  environment = g_environ_setenv(environment, "TIRN_TEST_LINK", "tirn://open/custom_L0CA1001", TRUE);
  GPid pid = 0;
  ASSERT_TRUE(g_spawn_async(nullptr, argv, environment, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
  g_strfreev(environment);
  bool ended = false;
  int status = -1;
  struct Exit {
    bool* ended;
    int* status;
  } exit{&ended, &status};
  g_child_watch_add(pid, +[](GPid child, gint childStatus, gpointer data) {
    auto* exit = static_cast<Exit*>(data);
    *exit->status = childStatus;
    *exit->ended = true;
    g_spawn_close_pid(child);
  }, &exit);
  ASSERT_TRUE(testing::runUntil([&] { return ended; }, std::chrono::seconds(30)));
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "the second start failed";
  // The home screen took the link and shows its platform.
  home::HomeModel& model = home::HomeScreenProbe::model(*app.services()->home);
  ASSERT_TRUE(testing::runUntil([&] { return model.selectedPlatform().has_value(); }));
  EXPECT_EQ(model.selectedPlatform()->id, "custom_L0CA1001");
  EXPECT_STREQ(gtk_window_get_title(app.services()->home->window()), "Tirn \u2014 Local");
  EXPECT_EQ(app.services()->router.pendingPlatformId.get(), std::nullopt);
  gtk_window_destroy(app.services()->home->window());
  testing::drainMainContext();
}

// Whether some visible label under `root` reads `text`.
bool showsText(GtkWidget* root, const std::string& text) {
  if (!gtk_widget_get_visible(root)) return false;
  if (GTK_IS_LABEL(root) && text == gtk_label_get_text(GTK_LABEL(root))) return true;
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    if (showsText(child, text)) return true;
  }
  return false;
}

TEST_F(TirnAppTest, TheScreensReadTheirTextsFromTheLocaleFolderItIsGiven) {
  // GTK takes the locale from the environment when it starts, once.
  gtk_init();
  testing::TranslatedTexts xx;
  i18n::bindTextDomain(profile_.root() + "/no-catalogs");
  TirnAppOptions appOptions = options("Texts");
  appOptions.localeDir = TIRN_TEST_LOCALE_DIR;
  TirnApp app(std::move(appOptions));
  ASSERT_TRUE(g_application_register(app.application(), nullptr, nullptr));
  EXPECT_EQ(testing::boundLocaleDir(), TIRN_TEST_LOCALE_DIR);
  g_application_activate(app.application());
  ASSERT_TRUE(testing::runUntil([&] { return mapped(app); }));
  GtkWidget* window = GTK_WIDGET(app.services()->home->window());
  EXPECT_TRUE(showsText(window, "\U0001F525 Beliebt"));
  EXPECT_FALSE(showsText(window, "\U0001F525 Popular Apps"));
  EXPECT_TRUE(showsText(window, "YouTube"));
  gtk_window_destroy(GTK_WINDOW(window));
  testing::drainMainContext();
}

TEST_F(TirnAppTest, RunsUnderTheDesktopEntrysName) {
  EXPECT_STREQ(runtime::kApplicationId, "org.tirn.Tirn");
  EXPECT_EQ(TirnAppOptions().applicationId, "org.tirn.Tirn");
  EXPECT_NE(std::string(TIRN_DESKTOP_ENTRY).find("/org.tirn.Tirn.desktop"), std::string::npos);
  GKeyFile* entry = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(entry, TIRN_DESKTOP_ENTRY, G_KEY_FILE_NONE, nullptr));
  platform::GCharPtr windowClass(g_key_file_get_string(entry, "Desktop Entry", "StartupWMClass", nullptr));
  EXPECT_EQ(windowClass.str(), "org.tirn.Tirn");
  g_key_file_free(entry);

  // Run as the program does; the program name (the X11 window class, on
  // Wayland the application id serves) becomes the application id.
  TirnAppOptions runOptions = options("Run");
  const std::string id = runOptions.applicationId;
  TirnApp app(std::move(runOptions));
  platform::SourceHandle quit(g_timeout_add(20, +[](gpointer data) -> gboolean {
    auto* app = static_cast<TirnApp*>(data);
    if (!mapped(*app)) return G_SOURCE_CONTINUE;
    gtk_window_destroy(app->services()->home->window());
    return G_SOURCE_REMOVE;
  }, &app));
  char arg0[] = "tirn";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(app.run(1, argv), 0);
  EXPECT_EQ(std::string(g_get_prgname()), id);
}

TEST_F(TirnAppTest, TheHomeScreenSeesTheSessionInTheWebViewsCookieStore) {
  TirnApp app(options("Accounts"));
  ASSERT_TRUE(g_application_register(app.application(), nullptr, nullptr));
  g_application_activate(app.application());
  ASSERT_TRUE(testing::runUntil([&] { return mapped(app); }));
  TirnApp::Services& services = *app.services();
  home::AccountService& accounts = home::HomeScreenProbe::model(*services.home).accounts();
  EXPECT_FALSE(accounts.isGoogleSignedIn());

  ASSERT_TRUE(testing::addCookieAndWait(services.webSession, {".youtube.com", "SAPISID", "abc"}));
  int told = 0;
  platform::Subscription counting = accounts.observe([&] { ++told; });
  accounts.refreshSessionState();
  ASSERT_TRUE(testing::runUntil([&] { return accounts.isGoogleSignedIn(); }));
  EXPECT_TRUE(services.accounts.isGoogleSignedIn.get());
  EXPECT_EQ(told, 1);
  gtk_window_destroy(services.home->window());
  testing::drainMainContext();
}

}  // namespace
}  // namespace tirn
