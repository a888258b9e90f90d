/*
 * Checks how the lifecycle observers turn audio interruptions and application state changes into
 * calls on the media control, and how long they hold a background task. Interruptions enter
 * through the session's reportInterruption(), the other events by direct method calls; results are
 * read from the strings in pool_.calls and the records in tasks_. Within a test the calls are
 * cleared before a new comparison, while task records keep growing, so the newest is read with
 * back(). A real timer ends the hold, so those cases run the main loop for longer than
 * kKeepAudioAliveFor.
 */
#include "app/runtime/app_lifecycle_observers.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/app/runtime/media_control_support.h"
#include "tests/platform/main_loop_support.h"

namespace tirn::runtime {
namespace {

using Calls = std::vector<std::string>;

// Lets a test choose the answer that decides whether didBecomeActive() also clears the
// interruption.
class OtherAudioSession : public platform::AudioSession {
 public:
  bool otherAudioPlaying = false;
  bool isOtherAudioPlaying() const override { return otherAudioPlaying; }
};

class AppLifecycleObserversTest : public ::testing::Test {
 protected:
  testing::RecordingMediaControl pool_;
  OtherAudioSession session_;
  platform::FakeBackgroundTasks tasks_;
  // Declared last because it is built from the three members above; it is therefore also destroyed
  // first, while they still exist.
  AppLifecycleObservers observers_{pool_, session_, tasks_};
};

// Interruptions reach the observers through the session, as every source
// (the sleep signal, a test) reports them.
TEST_F(AppLifecycleObserversTest, InterruptionTable) {
  // For an end, the argument follows bit 0 of options: 6 is binary 110 and gives false, 7 is 111
  // and gives true. Braced integers are stored as signed and parsed ones as unsigned, and both
  // have to be accepted. 1.0 is stored as floating point and does not count as an integer; -1
  // gives false although its lowest bit is set.
  const struct {
    const char* label;
    nlohmann::json userInfo;
    Calls calls;
  } cases[] = {
      {"began", {{"type", 1}}, {"pauseForSystemInterruption()"}},
      {"began, parsed as unsigned", nlohmann::json::parse(R"({"type":1})"), {"pauseForSystemInterruption()"}},
      {"ended with should-resume", {{"type", 0}, {"options", 1}}, {"clearSystemInterruption(true)"}},
      {"ended, other option bits", {{"type", 0}, {"options", 6}}, {"clearSystemInterruption(false)"}},
      {"ended, every bit", {{"type", 0}, {"options", 7}}, {"clearSystemInterruption(true)"}},
      {"ended without options", {{"type", 0}}, {"clearSystemInterruption(false)"}},
      {"ended, options as text", {{"type", 0}, {"options", "1"}}, {"clearSystemInterruption(false)"}},
      {"ended, options negative", {{"type", 0}, {"options", -1}}, {"clearSystemInterruption(false)"}},
      {"ended, options fractional", {{"type", 0}, {"options", 1.0}}, {"clearSystemInterruption(false)"}},
      {"another type", {{"type", 2}}, {}},
      {"a negative type", {{"type", -1}}, {}},
      {"type as text", {{"type", "1"}}, {}},
      {"type as Boolean", {{"type", true}}, {}},
      {"type fractional", {{"type", 1.0}}, {}},
      {"no type", {{"options", 1}}, {}},
      {"no user information", nullptr, {}},
      {"not a dictionary", nlohmann::json::array({1}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    pool_.calls.clear();
    session_.reportInterruption(c.userInfo);
    EXPECT_EQ(pool_.calls, c.calls);
  }
  // Checked once after the loop, since records add up over the rows: no interruption may begin a
  // background task.
  EXPECT_EQ(tasks_.records().size(), 0u);
}

TEST_F(AppLifecycleObserversTest, FocusAndBackground) {
  observers_.willResignActive();
  EXPECT_EQ(pool_.calls, Calls{"setBackgroundMode(true)"});

  pool_.calls.clear();
  observers_.didBecomeActive();
  // The lists are compared in order, so background mode has to go off before the interruption is
  // cleared.
  EXPECT_EQ(pool_.calls, (Calls{"setBackgroundMode(false)", "clearSystemInterruption(false)"}));

  // Another application playing keeps the interruption flag.
  pool_.calls.clear();
  session_.otherAudioPlaying = true;
  observers_.didBecomeActive();
  EXPECT_EQ(pool_.calls, Calls{"setBackgroundMode(false)"});

  pool_.calls.clear();
  observers_.didEnterBackground();
  EXPECT_EQ(pool_.calls, (Calls{"setBackgroundMode(true)", "resumeBackgroundMediaIfPlaying(true)"}));
  // Resigning and becoming active above began no task, so the single record belongs to
  // didEnterBackground().
  ASSERT_EQ(tasks_.records().size(), 1u);
  EXPECT_EQ(tasks_.records()[0].name, "TirnKeepAudioAlive");
  EXPECT_TRUE(tasks_.isActive(tasks_.records()[0].id)) << "held while the pages resume";
}

// Each entry into the background holds its own task, ended exactly once by
// whichever comes first: the 0.8 s end or the expiry.
TEST_F(AppLifecycleObserversTest, BackgroundHoldEndsOnceInEveryOrder) {
  // Runs the main loop instead of sleeping, so that the hold's timer can fire. With a hold of 0.8
  // s it waits 950 ms, counted from this call and so from after the hold began.
  auto waitPastTheHold = [] {
    const auto until = std::chrono::steady_clock::now() + kKeepAudioAliveFor + std::chrono::milliseconds(150);
    testing::runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  };

  {
    SCOPED_TRACE("the 0.8 s end first, then the expiry");
    observers_.didEnterBackground();
    const platform::BackgroundTaskId id = tasks_.records().back().id;
    // Runs what is already due, to show that the task is not ended by work queued for the next
    // turn of the loop.
    testing::drainMainContext();
    EXPECT_TRUE(tasks_.isActive(id)) << "not before 0.8 s";
    waitPastTheHold();
    EXPECT_FALSE(tasks_.isActive(id));
    EXPECT_FALSE(tasks_.expire(id)) << "the expiry finds it ended";
    EXPECT_EQ(tasks_.records().back().endCalls, 1);
    EXPECT_EQ(tasks_.records().back().lateEndCalls, 0);
  }
  {
    SCOPED_TRACE("the expiry first, then the 0.8 s end");
    observers_.didEnterBackground();
    const platform::BackgroundTaskId id = tasks_.records().back().id;
    // The loop has not run since the entry, so the timer is still pending when the expiry ends the
    // task.
    ASSERT_TRUE(tasks_.expire(id));
    EXPECT_FALSE(tasks_.isActive(id));
    waitPastTheHold();
    EXPECT_EQ(tasks_.records().back().lateEndCalls, 0) << "the late end did nothing";
    EXPECT_LE(tasks_.records().back().endCalls, 1);
  }
  {
    SCOPED_TRACE("two entries within 0.8 s, the first expiring, the second ended by its timer");
    observers_.didEnterBackground();
    // Positions are kept as indices, which stay right when later entries append records.
    const std::size_t first = tasks_.records().size() - 1;
    observers_.didEnterBackground();
    const std::size_t second = tasks_.records().size() - 1;
    ASSERT_NE(tasks_.records()[first].id, tasks_.records()[second].id);
    EXPECT_EQ(tasks_.activeCount(), 2);
    ASSERT_TRUE(tasks_.expire(tasks_.records()[first].id));
    EXPECT_TRUE(tasks_.isActive(tasks_.records()[second].id)) << "the other holder's task stays";
    waitPastTheHold();
    EXPECT_EQ(tasks_.activeCount(), 0);
    for (std::size_t index : {first, second}) {
      EXPECT_EQ(tasks_.records()[index].lateEndCalls, 0);
      EXPECT_LE(tasks_.records()[index].endCalls, 1);
    }
    // Ended by its timer, so it needs exactly one end call, where the expired first task may have
    // none.
    EXPECT_EQ(tasks_.records()[second].endCalls, 1);
  }
  {
    SCOPED_TRACE("observers gone before the end: the timer does nothing");
    // A separate instance, so that it can be destroyed during its hold while the fixture's pool_,
    // session_ and tasks_ live on.
    auto observers = std::make_unique<AppLifecycleObservers>(pool_, session_, tasks_);
    observers->didEnterBackground();
    const platform::BackgroundTaskId id = tasks_.records().back().id;
    observers.reset();
    waitPastTheHold();
    EXPECT_TRUE(tasks_.isActive(id));
    EXPECT_TRUE(tasks_.expire(id)) << "the system's expiry still ends it";
    EXPECT_EQ(tasks_.records().back().lateEndCalls, 0);
  }
}

}  // namespace
}  // namespace tirn::runtime
