// Work off the main thread, for work that must not hold up the interface
// (parsing, compiling, hashing). The work runs on a thread of GLib's shared pool;
// its result is handed to `done` on the main loop. Neither may touch what
// could be gone by then unless it checks (hold a weak token).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/main_queue.h"

namespace tirn::platform {

// Runs `work` on a worker thread.
void runOnWorker(std::function<void()> work);

// Waits, going away, until no work runs (at most `limit`): a holder of what
// the works use declares one after the things it protects.
class WorkerDrain {
 public:
  explicit WorkerDrain(std::chrono::milliseconds limit = std::chrono::seconds(5)) : limit_(limit) {}
  ~WorkerDrain();
  WorkerDrain(const WorkerDrain&) = delete;
  WorkerDrain& operator=(const WorkerDrain&) = delete;

 private:
  std::chrono::milliseconds limit_;
};

// Runs `work` on a worker thread and `done` with its result on the main loop.
template <typename T>
void runOnWorker(std::function<T()> work, std::function<void(T)> done) {
  runOnWorker([work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<T>(work());
    postToMain([done = std::move(done), result] { done(std::move(*result)); });
  });
}

}  // namespace tirn::platform
