/*
 * Wraps each GLib timeout in a handle that owns it. The source calls back through a raw pointer to
 * the handle, so dropping the handle has to remove the source.
 */
#include "app/screens/scheduler.h"

#include <glib.h>

namespace tirn::screens {
namespace {

class SourceHandle final : public Scheduler::Handle {
 public:
  SourceHandle(guint interval, bool repeat, std::function<void()> task)
      : task_(std::move(task)), repeat_(repeat) {
    id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &SourceHandle::fire, this, nullptr);
  }
  ~SourceHandle() override {
    if (id_) g_source_remove(id_);
  }

 private:
  static gboolean fire(gpointer data) {
    auto* self = static_cast<SourceHandle*>(data);
    // Cleared before the task runs, because GLib drops a one-shot source itself on return and the
    // destructor must not remove an id that is already gone.
    if (!self->repeat_) self->id_ = 0;
    // Copy: the task may drop this handle.
    bool repeat = self->repeat_;
    std::function<void()> task = self->task_;
    task();
    // Uses the copied flag, as `self` may be gone. If the task dropped a repeating handle, its
    // source is already destroyed and G_SOURCE_CONTINUE does not revive it.
    return repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  std::function<void()> task_;
  bool repeat_;
  guint id_ = 0;
};

}  // namespace

std::unique_ptr<Scheduler::Handle> MainLoopScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  return std::make_unique<SourceHandle>(static_cast<guint>(delay.count()), false, std::move(task));
}

std::unique_ptr<Scheduler::Handle> MainLoopScheduler::every(std::chrono::milliseconds period,
                                                            std::function<void()> task) {
  return std::make_unique<SourceHandle>(static_cast<guint>(period.count()), true, std::move(task));
}

}  // namespace tirn::screens
