#include "platform/background_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/main_queue.h"
#include "tests/platform/platform_probes_support.h"

namespace tirn::platform {
namespace {

using namespace std::chrono_literals;

// Runs a real GApplication with no window: it quits as soon as no hold is
// left, so the time g_application_run() takes shows how long the
// assertions kept it alive.
class HeldApplication {
 public:
  HeldApplication() : app_(GObjectPtr<GApplication>::adopt(g_application_new(nullptr, G_APPLICATION_NON_UNIQUE))) {
    g_signal_connect(app_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                       auto* held = static_cast<HeldApplication*>(self);
                       if (held->onActivate_) held->onActivate_();
                     }),
                     this);
  }
  GApplication* get() const { return app_.get(); }

  // Runs the application; `onActivate` starts the test's work. Returns the
  // time it ran.
  std::chrono::milliseconds run(std::function<void()> onActivate) {
    onActivate_ = std::move(onActivate);
    auto start = std::chrono::steady_clock::now();
    g_application_run(app_.get(), 0, nullptr);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }

 private:
  GObjectPtr<GApplication> app_;
  std::function<void()> onActivate_;
};

class BackgroundTaskTest : public ::testing::Test {
 protected:
  // A release without a hold is a critical warning: make it a test failure.
  void SetUp() override { previous_ = g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)); }
  void TearDown() override { g_log_set_always_fatal(previous_); }
  GLogLevelFlags previous_{};
};

TEST_F(BackgroundTaskTest, AnAssertionKeepsTheApplicationRunningUntilItEnds) {
  HeldApplication app;
  ApplicationBackgroundTasks tasks(app.get(), 20s);
  int expired = 0;
  BackgroundTaskId id = kInvalidBackgroundTask;
  SourceHandle ender;
  auto ran = app.run([&] {
    id = tasks.begin("TirnProfileServer", [&] { ++expired; });
    EXPECT_NE(id, kInvalidBackgroundTask);
    EXPECT_TRUE(tasks.isActive(id));
    EXPECT_EQ(ApplicationBackgroundTasksProbe::activeNames(tasks), std::vector<std::string>{"TirnProfileServer"});
    ender = postToMainAfter(300ms, [&] { tasks.end(id); });
  });
  EXPECT_GE(ran, 300ms);
  EXPECT_LT(ran, 10s);
  EXPECT_EQ(expired, 0);
  EXPECT_FALSE(tasks.isActive(id));
  tasks.end(id);  // a second end does nothing
  tasks.end(kInvalidBackgroundTask);
  tasks.end(999);
}

TEST_F(BackgroundTaskTest, AtExpiryTheHandlerRunsOnceAndTheHoldIsReleased) {
  // Both handler styles: one leaves the ending to the expiry, one ends its
  // own task inside the handler; either way the hold goes exactly once.
  for (bool handlerEnds : {false, true}) {
    SCOPED_TRACE(handlerEnds ? "handler ends its task" : "handler does nothing");
    HeldApplication app;
    ApplicationBackgroundTasks tasks(app.get(), 200ms);
    int expired = 0;
    BackgroundTaskId id = kInvalidBackgroundTask;
    auto ran = app.run([&] {
      id = tasks.begin("TirnKeepAudioAlive", [&] {
        ++expired;
        EXPECT_TRUE(tasks.isActive(id)) << "the handler runs before the hold goes";
        if (handlerEnds) tasks.end(id);
      });
    });
    EXPECT_GE(ran, 200ms);
    EXPECT_LT(ran, 10s);
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(tasks.isActive(id));
    tasks.end(id);
  }
}

TEST_F(BackgroundTaskTest, EachAssertionIsItsOwnHold) {
  HeldApplication app;
  ApplicationBackgroundTasks tasks(app.get(), 20s);
  BackgroundTaskId first = 0, second = 0;
  bool runningAfterFirstEnded = false;
  SourceHandle a, b;
  auto ran = app.run([&] {
    first = tasks.begin("one", {});
    second = tasks.begin("two", {});
    EXPECT_NE(first, second);
    a = postToMainAfter(100ms, [&] {
      tasks.end(first);
      tasks.end(first);  // must not release the second one's hold
    });
    b = postToMainAfter(400ms, [&] {
      runningAfterFirstEnded = true;
      tasks.end(second);
    });
  });
  EXPECT_TRUE(runningAfterFirstEnded);
  EXPECT_GE(ran, 400ms);
}

TEST_F(BackgroundTaskTest, GoingAwayReleasesTheHoldsStillTakenWithoutRunningHandlers) {
  HeldApplication app;
  int expired = 0;
  SourceHandle drop;
  auto ran = app.run([&] {
    auto tasks = std::make_shared<ApplicationBackgroundTasks>(app.get(), 150ms);
    tasks->begin("a", [&] { ++expired; });
    tasks->begin("b", [&] { ++expired; });
    drop = postToMainAfter(50ms, [tasks]() mutable { tasks.reset(); });
  });
  EXPECT_LT(ran, 10s);
  // Let the old timers' time pass: they find nothing.
  auto until = std::chrono::steady_clock::now() + 300ms;
  while (std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(expired, 0);
}

TEST(FakeBackgroundTasksTest, RecordsEveryEndAndPlaysExpiry) {
  FakeBackgroundTasks tasks;
  int expired = 0;
  BackgroundTaskId a = tasks.begin("TirnProfileServer", [&] { ++expired; });
  BackgroundTaskId b = tasks.begin("TirnProfileServer", {});
  EXPECT_EQ(tasks.activeCount(), 2);
  tasks.end(b);
  tasks.end(b);
  EXPECT_FALSE(tasks.expire(b));
  EXPECT_TRUE(tasks.expire(a));
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(tasks.activeCount(), 0);
  ASSERT_EQ(tasks.records().size(), 2u);
  EXPECT_EQ(tasks.records()[0].endCalls, 1);
  EXPECT_TRUE(tasks.records()[0].expired);
  EXPECT_EQ(tasks.records()[1].endCalls, 1);
  EXPECT_EQ(tasks.records()[1].lateEndCalls, 1);
}

}  // namespace
}  // namespace tirn::platform
