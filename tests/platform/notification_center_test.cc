/*
 * Checks how callbacks are delivered and cancelled by NotificationCenter, Published and the main
 * queue. The first two call observers directly from post() and set(), so results are checked
 * without a main loop. Queue tasks run only while the main context is iterated, through runUntil
 * and drainMainContext.
 */
#include "platform/notification_center.h"

#include <gtest/gtest.h>

#include "platform/main_queue.h"
#include "platform/published.h"
#include "tests/platform/main_loop_support.h"

namespace tirn::platform {
namespace {

TEST(NotificationCenterTest, DeliversByNameUntilTheSubscriptionEnds) {
  NotificationCenter center;
  std::vector<std::string> seen;
  Subscription first = center.observe("tavixMinimizeMedia", [&](const std::string& id) { seen.push_back("1:" + id); });
  {
    // Both inner subscriptions end with this scope, so the second post reaches only the first
    // observer.
    Subscription second = center.observe("tavixMinimizeMedia", [&](const std::string& id) { seen.push_back("2:" + id); });
    Subscription other = center.observe("other", [&](const std::string&) { seen.push_back("other"); });
    center.post("tavixMinimizeMedia", "youtube");
  }
  center.post("tavixMinimizeMedia", "ytmusic");
  EXPECT_EQ(seen, (std::vector<std::string>{"1:youtube", "2:youtube", "1:ytmusic"}));
}

TEST(NotificationCenterTest, AnObserverMayCancelAnotherWhileBeingTold) {
  NotificationCenter center;
  int later = 0;
  // Declared ahead of the observer that captures it by reference, and filled in afterwards. The
  // first observer must be told first for the cancellation to matter.
  Subscription second;
  Subscription first = center.observe("n", [&](const std::string&) { second.cancel(); });
  second = center.observe("n", [&](const std::string&) { ++later; });
  center.post("n");
  EXPECT_EQ(later, 0);
}

// Setting an equal value again still notifies, and subscribing alone delivers nothing. After
// cancel() the value still changes, but unseen.
TEST(PublishedTest, PublishesEverySet) {
  Published<std::optional<std::string>> pending;
  std::vector<std::optional<std::string>> seen;
  Subscription subscription = pending.observe([&](const auto& value) { seen.push_back(value); });
  pending.set("youtube");
  pending.set("youtube");
  pending.set(std::nullopt);
  subscription.cancel();
  pending.set("reddit");
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"youtube", "youtube", std::nullopt}));
  EXPECT_EQ(pending.get(), "reddit");
}

TEST(MainQueueTest, RunsPostedTasksInOrderAndCancelsDroppedDelays) {
  std::vector<int> order;
  postToMain([&] { order.push_back(1); });
  postToMain([&] { order.push_back(2); });
  // The handle must be kept, since dropping it cancels the task. With the longer delay, this task
  // also gives the dropped one time to fire wrongly.
  SourceHandle kept = postToMainAfter(std::chrono::milliseconds(10), [&] { order.push_back(3); });
  { SourceHandle dropped = postToMainAfter(std::chrono::milliseconds(1), [&] { order.push_back(99); }); }
  ASSERT_TRUE(testing::runUntil([&] { return order.size() >= 3; }));
  testing::drainMainContext();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  kept.remove();  // already ran: nothing to remove, no warning
}

}  // namespace
}  // namespace tirn::platform
