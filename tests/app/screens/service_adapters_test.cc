/*
 * Joins a real DnsShieldManager to the adapter the screens talk to, and checks that state,
 * notifications and the profile hand-over pass through. Launches are recorded, and the settings
 * live in a temporary profile. Requests are answered through the main loop, so each step runs it
 * until the expected state appears.
 */
#include "app/screens/service_adapters.h"

#include <gtest/gtest.h>

#include "tests/app/services/services_test_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

namespace tirn {
namespace {

using testing::runUntil;

TEST(DnsShieldAdapterTest, TheHomeScreenAndTheSheetsSeeTheManagersState) {
  testing::TemporaryProfile profile;
  platform::UserDefaults defaults(profile.defaultsPath());
  // No socket exists at this bus address, which forces the manager onto the profile route.
  platform::ResolvedDnsSettings settings({"unix:path=/nonexistent/tirn-bus", [] { return 1; }});
  platform::FakeBackgroundTasks tasks;
  testing::RecordingLauncher launcher;
  services::DnsShieldManager manager({tasks, settings, defaults, launcher.launcher(), {}, [] {}});
  screens::DnsShieldAdapter adapter(manager);
  // Two references to one adapter stand for two screens: what one switches on, the other must see.
  screens::DnsShieldService& home = adapter;
  screens::DnsShieldService& sheets = adapter;

  int changes = 0;
  platform::Subscription subscription = home.observe([&] { ++changes; });
  EXPECT_FALSE(home.isEnabled());
  EXPECT_EQ(home.statusMessage(), "Off");
  home.setEnabled(true);  // no resolved: the profile is handed over
  ASSERT_TRUE(runUntil([&] { return sheets.showProfileGuide().get(); }));
  EXPECT_TRUE(home.isEnabled());
  EXPECT_EQ(changes, 3);

  std::optional<bool> started;
  runtime::TirnPlatform platform;
  platform.id = "wikipedia";
  platform.name = "Wikipedia";
  platform.urlString = "https://en.m.wikipedia.org/";
  sheets.installWebClipProfile(platform, [&](bool s) { started = s; });
  ASSERT_TRUE(runUntil([&] { return started.has_value(); }));
  EXPECT_TRUE(*started);
  // Only the last part of the opened address is compared, from its final slash on. The file name
  // carries the platform's id, not its display name.
  EXPECT_EQ(launcher.opened().back().substr(launcher.opened().back().rfind('/')), "/tirn-wikipedia.mobileconfig");

  // Cancelled before the switch-off, so the count must stay at 3 although the state does change.
  subscription.cancel();
  home.setEnabled(false);
  ASSERT_TRUE(runUntil([&] { return !home.isEnabled(); }));
  EXPECT_EQ(changes, 3) << "a cancelled subscription hears nothing";
}

}  // namespace
}  // namespace tirn
