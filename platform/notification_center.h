// The in-process notification center: a publisher keyed by notification
// name. post() calls every observer of that name synchronously, in the
// order they subscribed, on the calling thread (the main loop in Tirn).
// The object of a notification is a text (for example a platform id).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/published.h"

namespace tirn::platform {

class NotificationCenter {
 public:
  using Observer = std::function<void(const std::string& object)>;

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  [[nodiscard]] Subscription observe(const std::string& name, Observer observer);
  void post(const std::string& name, const std::string& object = {});

 private:
  struct Entry {
    int id;
    std::string name;
    Observer observer;
  };
  std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
  int nextId_ = 0;
};

}  // namespace tirn::platform
