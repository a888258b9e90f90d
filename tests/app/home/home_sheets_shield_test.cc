// The install sheet and the DNS guide alert over the real DNS shield: a
// loopback profile server and a recording stand-in for the system browser.
#include <adwaita.h>
#include <gtest/gtest.h>

#include "app/screens/install_to_home_view.h"
#include "app/screens/profile_guide_alert.h"
#include "app/screens/service_adapters.h"
#include "app/screens/sheet_host.h"
#include "platform/background_task.h"
#include "platform/main_queue.h"
#include "platform/system_dns_settings.h"
#include "platform/user_defaults.h"
#include "tests/app/home/home_fakes_support.h"
#include "tests/app/home/screenshot_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

namespace tirn::home {
namespace {

using screens::DnsShieldAdapter;

using namespace std::chrono_literals;

// The tests run the real DnsShieldManager through DnsShieldAdapter and watch how the install sheet
// and the guide alert follow it. A download click makes the manager pass a loopback address to the
// recording launcher, whose posted answer moves the sheet from starting to started or failed. The
// alert instead follows the manager's showProfileGuide value and writes false back when answered.
// Both routes to the settings end in the same counter.
class ShieldSheetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { adw_init(); }

  // The bus address names a socket that does not exist, so the tests do not depend on a bus of the
  // machine they run on.
  ShieldSheetsTest()
      : defaults_(profile_.defaultsPath()), settings_({"unix:path=/nonexistent/tirn-bus", [] { return 1; }}) {}

  std::unique_ptr<services::DnsShieldManager> makeShield() {
    services::DnsShieldManager::Options options;
    options.handOverHold = 10ms;
    return std::make_unique<services::DnsShieldManager>(
        services::DnsShieldManager::Dependencies{
            tasks_, settings_, defaults_,
            [this](const std::string& uri, platform::UriLaunched done) {
              opened_.push_back(uri);
              // The answer is posted rather than given at once, so a test can see kStarting first.
              // The value of launches_ is copied when the launch is requested.
              platform::postToMain([done, ok = launches_] { done(ok, ok ? "" : "no handler"); });
            },
            {}, [this] { ++settingsOpened_; }},
        options);
  }

  // The profile comes first because defaults_ takes its path. The shield is a local of each test,
  // so it is gone before these members are.
  testing::TemporaryProfile profile_;
  platform::UserDefaults defaults_;
  platform::ResolvedDnsSettings settings_;
  platform::FakeBackgroundTasks tasks_;
  std::vector<std::string> opened_;
  bool launches_ = true;
  int settingsOpened_ = 0;
};

TEST_F(ShieldSheetsTest, TheInstallSheetShowsWhetherTheBrowserWasStarted) {
  auto shield = makeShield();
  DnsShieldAdapter handOver(*shield);
  runtime::TirnPlatform platform = runtime::TirnPlatform::builtIns().front();
  testing::RemotePictures pictures;

  // Each round builds a new sheet and presses the settings button once, which gives the count of 2
  // at the end.
  for (bool browser : {false, true}) {
    SCOPED_TRACE(browser ? "with a browser" : "without a browser");
    launches_ = browser;
    auto sheet = std::make_shared<screens::InstallToHomeSheet>(platform, handOver, pictures.icons);
    // The sheet has no parent to own its widget, so the test takes the floating reference and
    // releases it at the end of the round.
    g_object_ref_sink(sheet->widget());
    g_signal_emit_by_name(testing::findByName(sheet->widget(), "install-download"), "clicked");
    EXPECT_EQ(sheet->state(), screens::HandOverState::kStarting);
    ASSERT_TRUE(testing::runUntil([&] { return sheet->state() != screens::HandOverState::kStarting; }, 20s));
    EXPECT_EQ(sheet->state(), browser ? screens::HandOverState::kStarted : screens::HandOverState::kFailed);
    ASSERT_FALSE(opened_.empty());
    EXPECT_TRUE(opened_.back().starts_with("http://127.0.0.1:")) << opened_.back();
    g_signal_emit_by_name(testing::findByName(sheet->widget(), "install-open-settings"), "clicked");
    g_object_unref(sheet->widget());
  }
  EXPECT_EQ(settingsOpened_, 2);
}

TEST_F(ShieldSheetsTest, TheGuideAlertFollowsTheShield) {
  auto shield = makeShield();
  DnsShieldAdapter handOver(*shield);
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_present(window);
  {
    // The inner block destroys the alert while its parent window still exists.
    screens::ProfileGuideAlert alert(window, handOver);
    EXPECT_EQ(alert.dialog(), nullptr);
    shield->showProfileGuide.set(true);
    ASSERT_NE(alert.dialog(), nullptr);
    alert.respond("ok");
    EXPECT_FALSE(shield->showProfileGuide.get());
    EXPECT_EQ(settingsOpened_, 0);
    // The "ok" answer has set the value back to false, so this is a real change and opens a second
    // dialog.
    shield->showProfileGuide.set(true);
    alert.respond("settings");
    EXPECT_EQ(settingsOpened_, 1);
    EXPECT_EQ(alert.dialog(), nullptr);
  }
  gtk_window_destroy(window);
  testing::drainMainContext();
}

}  // namespace
}  // namespace tirn::home
