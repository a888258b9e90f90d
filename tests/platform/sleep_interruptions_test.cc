#include "platform/sleep_interruptions.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/platform/bus_peer_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/platform_probes_support.h"

namespace tirn::platform {
namespace {

using testing::BusPeer;

// logind played on the test's session bus by another connection.
TEST(SleepInterruptionsTest, GoingToSleepBeginsAnInterruptionAndWakingEndsItWithoutResume) {
  BusPeer logind;
  ASSERT_TRUE(logind.connected()) << "no session bus: run under dbus-run-session";
  const std::string name = "org.tirn.test.login" + std::to_string(getpid());
  ASSERT_TRUE(logind.own(name));

  AudioSession session;
  std::vector<nlohmann::json> reported;
  Subscription subscription =
      session.observeInterruptions([&](const nlohmann::json& userInfo) { reported.push_back(userInfo); });
  SleepInterruptions interruptions(session, {.bus = G_BUS_TYPE_SESSION, .busName = name});
  ASSERT_TRUE(testing::runUntil([&] { return SleepInterruptionsProbe::listening(interruptions); }));

  auto prepareForSleep = [&](BusPeer& from, bool sleeping) {
    from.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
              g_variant_new("(b)", sleeping));
  };
  // The bus connection learns who owns the name after subscribing; until
  // then it drops the signal, so the first one is sent until it is heard.
  auto lastSent = std::chrono::steady_clock::time_point();
  ASSERT_TRUE(testing::runUntil([&] {
    if (!reported.empty()) return true;
    if (std::chrono::steady_clock::now() - lastSent > std::chrono::milliseconds(50)) {
      prepareForSleep(logind, true);
      lastSent = std::chrono::steady_clock::now();
    }
    return false;
  }));
  EXPECT_EQ(reported[0], (nlohmann::json{{"type", kAudioInterruptionBegan}}));
  testing::runUntil([] { return false; }, std::chrono::milliseconds(100));
  reported.erase(reported.begin() + 1, reported.end());
  prepareForSleep(logind, false);
  ASSERT_TRUE(testing::runUntil([&] { return reported.size() == 2; }));
  EXPECT_EQ(reported[1], (nlohmann::json{{"type", kAudioInterruptionEnded}, {"options", 0u}}));

  // Another program sending the same signal is not logind; neither is a
  // signal of the wrong shape.
  BusPeer impostor;
  ASSERT_TRUE(impostor.connected());
  prepareForSleep(impostor, true);
  logind.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
              g_variant_new("(s)", "yes"));
  prepareForSleep(logind, true);  // a marker that the earlier ones were handled
  ASSERT_TRUE(testing::runUntil([&] { return reported.size() == 3; }));
  testing::drainMainContext();
  EXPECT_EQ(reported.size(), 3u);
}

TEST(SleepInterruptionsTest, WithoutTheServiceNothingIsReported) {
  AudioSession session;
  int reported = 0;
  Subscription subscription = session.observeInterruptions([&](const nlohmann::json&) { ++reported; });
  {
    // A bus without the service, and one dropped before it connected.
    SleepInterruptions unanswered(session, {.bus = G_BUS_TYPE_SESSION, .busName = "org.tirn.test.nobody"});
    SleepInterruptions dropped(session, {.bus = G_BUS_TYPE_SESSION, .busName = "org.tirn.test.nobody"});
    ASSERT_TRUE(testing::runUntil([&] { return SleepInterruptionsProbe::listening(unanswered); }));
  }
  testing::drainMainContext();
  EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace tirn::platform
