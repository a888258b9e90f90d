#include "platform/notification_center.h"

#include <algorithm>

namespace tirn::platform {

Subscription NotificationCenter::observe(const std::string& name, Observer observer) {
  int id = nextId_++;
  entries_->push_back(Entry{id, name, std::move(observer)});
  std::weak_ptr<std::vector<Entry>> weak = entries_;
  return Subscription([weak, id] {
    if (auto entries = weak.lock()) {
      std::erase_if(*entries, [id](const Entry& entry) { return entry.id == id; });
    }
  });
}

void NotificationCenter::post(const std::string& name, const std::string& object) {
  // Observers may subscribe or cancel while being told; work on a copy and
  // skip those cancelled meanwhile.
  std::vector<Entry> snapshot = *entries_;
  for (const Entry& entry : snapshot) {
    if (entry.name != name) continue;
    bool live = std::any_of(entries_->begin(), entries_->end(),
                            [&](const Entry& current) { return current.id == entry.id; });
    if (live) entry.observer(object);
  }
}

}  // namespace tirn::platform
