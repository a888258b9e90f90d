// Timers on the main loop, behind an interface so screens and models are
// tested with a clock the test advances. A handle cancels its task when it
// goes away.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tirn::screens {

class Scheduler {
 public:
  class Handle {
   public:
    virtual ~Handle() = default;
  };
  virtual ~Scheduler() = default;
  // Runs `task` once, `delay` from now.
  [[nodiscard]] virtual std::unique_ptr<Handle> after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Runs `task` every `period` until the handle goes away.
  [[nodiscard]] virtual std::unique_ptr<Handle> every(std::chrono::milliseconds period, std::function<void()> task) = 0;
};

// The scheduler of the GLib main loop (of the default main context).
class MainLoopScheduler final : public Scheduler {
 public:
  [[nodiscard]] std::unique_ptr<Handle> after(std::chrono::milliseconds delay, std::function<void()> task) override;
  [[nodiscard]] std::unique_ptr<Handle> every(std::chrono::milliseconds period, std::function<void()> task) override;
};

}  // namespace tirn::screens
