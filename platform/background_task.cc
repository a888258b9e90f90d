#include "platform/background_task.h"

#include <utility>

#include "platform/main_queue.h"

namespace tirn::platform {

ApplicationBackgroundTasks::ApplicationBackgroundTasks(GApplication* application, std::chrono::milliseconds expiry)
    : application_(GObjectPtr<GApplication>::retain(application)),
      expiry_(expiry),
      self_(std::make_shared<ApplicationBackgroundTasks*>(this)) {}

// The null must be written, not just the pointer released: while a timer callback runs, its locked
// copy keeps self_'s target alive, so expire can tell that its handler destroyed this object only
// by finding null there.
ApplicationBackgroundTasks::~ApplicationBackgroundTasks() {
  *self_ = nullptr;
  for (auto& [id, entry] : entries_) {
    entry.timer.remove();
    if (application_) g_application_release(application_.get());
  }
}

BackgroundTaskId ApplicationBackgroundTasks::begin(const std::string& name, std::function<void()> onExpiry) {
  BackgroundTaskId id = nextId_++;
  if (application_) g_application_hold(application_.get());
  std::weak_ptr<ApplicationBackgroundTasks*> weak = self_;
  Entry entry{name, std::move(onExpiry), {}};
  entry.timer = postToMainAfter(expiry_, [weak, id] {
    if (auto self = weak.lock(); self && *self) (*self)->expire(id);
  });
  entries_.emplace(id, std::move(entry));
  return id;
}

void ApplicationBackgroundTasks::end(BackgroundTaskId id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  // The entry leaves the map before anything else happens, so a repeated end() for this id finds
  // nothing and the hold is released once.
  Entry entry = std::move(it->second);
  entries_.erase(it);
  entry.timer.remove();
  // Released last: letting go of the final hold may stop the main loop.
  if (application_) g_application_release(application_.get());
}

void ApplicationBackgroundTasks::expire(BackgroundTaskId id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  // The timer is running this very call: it removes itself when it returns.
  it->second.timer.forget();
  // Moved out because the handler may call end() on its own id, which erases the entry while the
  // function is still running. Until then the task still counts as active.
  std::function<void()> handler = std::move(it->second.onExpiry);
  std::weak_ptr<ApplicationBackgroundTasks*> weak = self_;
  if (handler) handler();
  // The handler may have ended the task, or even released this object.
  if (auto self = weak.lock(); self && *self) (*self)->end(id);
}

bool ApplicationBackgroundTasks::isActive(BackgroundTaskId id) const { return entries_.count(id) != 0; }

BackgroundTaskId FakeBackgroundTasks::begin(const std::string& name, std::function<void()> onExpiry) {
  BackgroundTaskId id = nextId_++;
  // Records are appended in id order and not removed, so id 3 is found at records_[2].
  records_.push_back(Record{id, name, std::move(onExpiry)});
  active_.push_back(true);
  return id;
}

FakeBackgroundTasks::Record* FakeBackgroundTasks::find(BackgroundTaskId id) {
  // Rejecting zero also keeps id - 1 from wrapping round to a huge index.
  if (id == kInvalidBackgroundTask || id >= nextId_) return nullptr;
  return &records_[id - 1];
}

const FakeBackgroundTasks::Record* FakeBackgroundTasks::find(BackgroundTaskId id) const {
  if (id == kInvalidBackgroundTask || id >= nextId_) return nullptr;
  return &records_[id - 1];
}

void FakeBackgroundTasks::end(BackgroundTaskId id) {
  Record* record = find(id);
  if (!record) return;
  if (active_[id - 1]) {
    active_[id - 1] = false;
    ++record->endCalls;
  } else {
    ++record->lateEndCalls;
  }
}

bool FakeBackgroundTasks::isActive(BackgroundTaskId id) const {
  // find runs first, so active_ is indexed only with an id that was handed out.
  return find(id) != nullptr && active_[id - 1];
}

bool FakeBackgroundTasks::expire(BackgroundTaskId id) {
  if (!isActive(id)) return false;
  records_[id - 1].expired = true;
  // Copied: the handler may begin new tasks, which grows records_.
  std::function<void()> handler = records_[id - 1].onExpiry;
  if (handler) handler();
  // If the handler already called end(), that call was counted there and is not counted twice.
  if (active_[id - 1]) {
    active_[id - 1] = false;
    ++records_[id - 1].endCalls;
  }
  return true;
}

int FakeBackgroundTasks::activeCount() const {
  int count = 0;
  for (bool active : active_) count += active ? 1 : 0;
  return count;
}

}  // namespace tirn::platform
