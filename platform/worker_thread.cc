/*
 * Runs work on GLib's task threads and counts it, process-wide, from before it is queued until its
 * closure is destroyed. WorkerDrain polls that count, so it waits for everyone's work, not just
 * its owner's.
 */
#include "platform/worker_thread.h"

#include <gio/gio.h>

#include <atomic>
#include <thread>

namespace tirn::platform {
namespace {

std::atomic<int> inFlight{0};

void runTask(GTask*, gpointer, gpointer data, GCancellable*) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
  (*work)();
  // Destroys the captures before the count drops, so a drain that sees zero knows they are gone
  // too.
  work.reset();
  --inFlight;
}

}  // namespace

WorkerDrain::~WorkerDrain() {
  auto deadline = std::chrono::steady_clock::now() + limit_;
  while (inFlight.load() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void runOnWorker(std::function<void()> work) {
  // GTask's worker pool grows as tasks wait, so several page queries may run
  // at once.
  ++inFlight;
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  // No destroy function is given because runTask takes ownership and deletes the closure.
  g_task_set_task_data(task, new std::function<void()>(std::move(work)), nullptr);
  g_task_run_in_thread(task, [](GTask* t, gpointer source, gpointer, GCancellable* cancellable) {
    runTask(t, source, g_task_get_task_data(t), cancellable);
  });
  g_object_unref(task);
}

}  // namespace tirn::platform
