/*
 * Runs AppStartup with steps that record themselves, and checks their order, thread and timing.
 * Three steps finish before the constructor returns; the engine runs on a worker and the rule list
 * follows it on the main thread, while the warm-up comes independently after kPrewarmDelay. The
 * tests use runUntil() on the main thread to let the later steps arrive. Destruction waits for the
 * engine and drops the steps still to come.
 */
#include "app/runtime/app_startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/main_loop_support.h"

namespace tirn::runtime {
namespace {

using Clock = std::chrono::steady_clock;

// Records each step with the thread it ran on and when.
class StepRecorder {
 public:
  // The returned function keeps a pointer to this recorder, so the tests declare the recorder
  // before the AppStartup that holds the steps.
  std::function<void()> step(const std::string& name) {
    return [this, name] { record(name); };
  }
  void record(const std::string& name) {
    std::lock_guard lock(mutex_);
    steps_.push_back({name, std::this_thread::get_id(), Clock::now()});
  }
  struct Step {
    std::string name;
    std::thread::id thread;
    Clock::time_point at;
  };
  std::vector<Step> steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    // Iterates over the copy from steps(), which does the locking; locking mutex_ here as well
    // would deadlock, as std::mutex is not recursive.
    for (const Step& step : steps()) names.push_back(step.name);
    return names;
  }
  // The result points into steps_, and a later record() may move the elements. The tests
  // dereference it only after all six steps are in, and otherwise just compare it with nullptr.
  const Step* find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const Step& step : steps_) {
      if (step.name == name) return &step;
    }
    return nullptr;
  }

 private:
  // Guards steps_, which the engine's worker appends to while the test thread reads; mutable so
  // that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<Step> steps_;
};

TEST(AppStartupTest, RunsTheStepsInOrderOnTheirThreads) {
  StepRecorder recorder;
  const std::thread::id main = std::this_thread::get_id();
  const Clock::time_point started = Clock::now();
  std::atomic<bool> engineDone = false;
  AppStartup startup(StartupSteps{
      .acceptAllCookies = recorder.step("cookies"),
      .configureBackgroundAudio = recorder.step("audio"),
      .observeAppLifecycle = recorder.step("lifecycle"),
      .prepareEngine =
          [&] {
            recorder.record("engine");
            // Set after recording, so a rule list step that reads true comes after the engine's
            // entry.
            engineDone = true;
          },
      .preloadRuleList = [&] { recorder.record(engineDone ? "rule list" : "rule list before the engine"); },
      .prewarm = recorder.step("prewarm"),
  });
  // The first three are done when start-up returns; the rest is not waited for.
  std::vector<std::string> first = recorder.names();
  // The worker may or may not have recorded the engine by now; removing it makes the comparison
  // independent of that race.
  first.erase(std::remove(first.begin(), first.end(), "engine"), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{"cookies", "audio", "lifecycle"}));

  ASSERT_TRUE(testing::runUntil([&] { return recorder.steps().size() == 6; }));
  std::vector<std::string> names = recorder.names();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"cookies", "audio", "lifecycle"}));
  // The engine and the warm-up are independent; the rule list follows the engine.
  auto position = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(position("engine"), position("rule list"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "rule list before the engine"), 0);

  for (const char* name : {"cookies", "audio", "lifecycle", "rule list", "prewarm"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(recorder.find(name), nullptr);
    EXPECT_EQ(recorder.find(name)->thread, main);
  }
  EXPECT_NE(recorder.find("engine")->thread, main) << "the engine is built on a worker";
  // started was taken before AppStartup was built, so the measured gap cannot be shorter than the
  // delay itself.
  EXPECT_GE(recorder.find("prewarm")->at - started, kPrewarmDelay);
}

TEST(AppStartupTest, NeitherTheWindowNorTheWarmUpWaitsForASlowEngine) {
  StepRecorder recorder;
  std::atomic<bool> release = false;
  StartupSteps steps;
  steps.prepareEngine = [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    recorder.record("engine");
  };
  steps.preloadRuleList = recorder.step("rule list");
  steps.prewarm = recorder.step("prewarm");
  AppStartup startup(std::move(steps));
  ASSERT_TRUE(testing::runUntil([&] { return recorder.find("prewarm") != nullptr; }));
  // The engine still spins on release and the rule list waits for the engine, which leaves the
  // warm-up alone.
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"prewarm"});
  release = true;
  ASSERT_TRUE(testing::runUntil([&] { return recorder.find("rule list") != nullptr; }));
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"prewarm", "engine", "rule list"}));
}

TEST(AppStartupTest, GoingAwayWaitsForTheEngineAndDropsTheLaterSteps) {
  StepRecorder recorder;
  {
    // The scope closes right after construction, while the engine step is still expected to be in
    // its 100 ms sleep; the recorder lives outside so it can be read afterwards.
    StartupSteps steps;
    steps.prepareEngine = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      recorder.record("engine");
    };
    steps.preloadRuleList = recorder.step("rule list");
    steps.prewarm = recorder.step("prewarm");
    AppStartup startup(std::move(steps));
  }
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"engine"}) << "joined before it went";
  // Waits twice the warm-up delay, then runs whatever the loop holds, so a timer or queued rule
  // list that outlived AppStartup would show up in the last check.
  std::this_thread::sleep_for(kPrewarmDelay * 2);
  testing::drainMainContext();
  EXPECT_EQ(recorder.names(), std::vector<std::string>{"engine"});
}

}  // namespace
}  // namespace tirn::runtime
