// Background-task assertions: a named piece of work asks the application
// to keep running until it is done, or until its time runs out. On Linux
// the assertion is a hold on the GApplication (g_application_hold), so the
// application does not quit while the last window is closed or while it
// would otherwise be idle; each assertion is its own hold.
//
// An assertion ends exactly once: by end(), or at expiry, whichever comes
// first. At expiry the expiration handler runs first (it may call end() on
// its own id; that is the same single ending), then the hold is released.
// end() with an unknown, already ended or invalid id does nothing.
//
// Main thread only: handlers run on the main loop.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gobject_ptr.h"

namespace tirn::platform {

using BackgroundTaskId = std::uint64_t;
// Never handed out: the value a caller stores once its task has ended.
inline constexpr BackgroundTaskId kInvalidBackgroundTask = 0;

// How long an assertion may keep the application alive when nobody ends
// it: the half minute a phone gives an application sent to the background,
// long enough for a hand-over to the browser or a fade-out, short enough
// that a forgotten assertion does not keep Tirn running for good.
inline constexpr std::chrono::milliseconds kBackgroundTaskExpiry{30000};

class BackgroundTasks {
 public:
  virtual ~BackgroundTasks() = default;
  // Begins an assertion named `name` (for diagnostics and tests).
  // `onExpiry` (may be empty) runs once, on the main loop, when the
  // assertion's time runs out before it was ended. Never returns
  // kInvalidBackgroundTask.
  virtual BackgroundTaskId begin(const std::string& name, std::function<void()> onExpiry) = 0;
  // Ends the assertion; see the file comment for ids that are not active.
  virtual void end(BackgroundTaskId id) = 0;
  // Whether `id` is begun and not yet ended.
  virtual bool isActive(BackgroundTaskId id) const = 0;
};

// The real assertions: GApplication holds with a timer each.
class ApplicationBackgroundTasks final : public BackgroundTasks {
 public:
  // Holds a reference to `application` for as long as this lives. When
  // this goes away, every hold still taken is released (no handler runs).
  explicit ApplicationBackgroundTasks(GApplication* application,
                                      std::chrono::milliseconds expiry = kBackgroundTaskExpiry);
  ~ApplicationBackgroundTasks() override;
  ApplicationBackgroundTasks(const ApplicationBackgroundTasks&) = delete;
  ApplicationBackgroundTasks& operator=(const ApplicationBackgroundTasks&) = delete;

  BackgroundTaskId begin(const std::string& name, std::function<void()> onExpiry) override;
  void end(BackgroundTaskId id) override;
  bool isActive(BackgroundTaskId id) const override;

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct ApplicationBackgroundTasksProbe;

  struct Entry {
    std::string name;
    std::function<void()> onExpiry;
    SourceHandle timer;
  };
  void expire(BackgroundTaskId id);

  GObjectPtr<GApplication> application_;
  std::chrono::milliseconds expiry_;
  std::map<BackgroundTaskId, Entry> entries_;
  BackgroundTaskId nextId_ = 1;
  // Lets a timer that fires after this object is gone find nothing.
  std::shared_ptr<ApplicationBackgroundTasks*> self_;
};

// For tests: records every begin and every end call, never expires on its
// own; expire() plays the system's expiry.
class FakeBackgroundTasks final : public BackgroundTasks {
 public:
  struct Record {
    BackgroundTaskId id;
    std::string name;
    std::function<void()> onExpiry;
    int endCalls = 0;     // end() calls while active (at most 1 by design)
    int lateEndCalls = 0; // end() calls after the assertion had ended
    bool expired = false;
  };

  BackgroundTaskId begin(const std::string& name, std::function<void()> onExpiry) override;
  void end(BackgroundTaskId id) override;
  bool isActive(BackgroundTaskId id) const override;

  // Runs the expiration handler of the active assertion `id`, then ends it
  // as the real one does. False when `id` is not active.
  bool expire(BackgroundTaskId id);
  // Every assertion begun so far, in order.
  const std::vector<Record>& records() const { return records_; }
  int activeCount() const;

 private:
  Record* find(BackgroundTaskId id);
  const Record* find(BackgroundTaskId id) const;
  std::vector<Record> records_;
  std::vector<bool> active_;
  BackgroundTaskId nextId_ = 1;
};

}  // namespace tirn::platform
