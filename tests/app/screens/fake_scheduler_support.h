// A scheduler whose clock the test advances: tasks run inside advance(), in
// time order, when their time has come.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "app/screens/scheduler.h"

namespace tirn::testing {

// One-shot and repeating tasks share one map, keyed by an increasing id. Dropping a handle cancels
// its task, so callers keep it for as long as the task should run.
class FakeScheduler final : public screens::Scheduler {
 public:
  using ms = std::chrono::milliseconds;

  std::unique_ptr<Handle> after(ms delay, std::function<void()> task) override {
    return add(delay, ms(0), std::move(task));
  }
  std::unique_ptr<Handle> every(ms period, std::function<void()> task) override {
    return add(period, period, std::move(task));
  }

  // Moves the clock on by `step`, running every task that falls due.
  void advance(ms step) {
    const ms end = now_ + step;
    while (true) {
      auto next = timers_->end();
      for (auto it = timers_->begin(); it != timers_->end(); ++it) {
        // The strict comparison lets the earliest added task win when two fall due together.
        if (it->second.due <= end && (next == timers_->end() || it->second.due < next->second.due)) next = it;
      }
      if (next == timers_->end()) break;
      // The clock stands at the due time while the task runs, so delays started inside it count
      // from there. With a period of 100, advance(250) runs at 100 and 200 and ends at 250.
      now_ = next->second.due;
      // Copied because the map entry may be erased before or during the call.
      std::function<void()> task = next->second.task;
      if (next->second.period.count() > 0) {
        next->second.due += next->second.period;
      } else {
        timers_->erase(next);
      }
      task();
    }
    now_ = end;
  }
  std::size_t pending() const { return timers_->size(); }
  ms now() const { return now_; }

 private:
  struct Timer {
    ms due;
    // Zero marks a one-shot task.
    ms period;
    std::function<void()> task;
  };
  class TimerHandle final : public Handle {
   public:
    TimerHandle(std::weak_ptr<std::map<int, Timer>> timers, int id) : timers_(std::move(timers)), id_(id) {}
    ~TimerHandle() override {
      // The weak pointer lets a handle outlive the scheduler, and erasing a finished id does
      // nothing.
      if (auto timers = timers_.lock()) timers->erase(id_);
    }

   private:
    std::weak_ptr<std::map<int, Timer>> timers_;
    int id_;
  };

  std::unique_ptr<Handle> add(ms delay, ms period, std::function<void()> task) {
    int id = nextId_++;
    (*timers_)[id] = Timer{now_ + delay, period, std::move(task)};
    return std::make_unique<TimerHandle>(timers_, id);
  }

  ms now_{0};
  int nextId_ = 0;
  std::shared_ptr<std::map<int, Timer>> timers_ = std::make_shared<std::map<int, Timer>>();
};

}  // namespace tirn::testing
