// A published value: a value that tells its observers of every assignment.
// Observers are called synchronously, in the order they subscribed, after
// every set(); a Subscription stops its observer when it goes away. Main
// thread only. The value must outlive its subscriptions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tirn::platform {

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

 private:
  std::function<void()> cancel_;
};

template <typename T>
class Published {
 public:
  using Observer = std::function<void(const T&)>;

  Published() = default;
  explicit Published(T initial) : value_(std::move(initial)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const { return value_; }
  // Stores `value` and tells every observer, also when it equals the old
  // value (a publication per assignment).
  void set(T value) {
    value_ = std::move(value);
    // Copy first: an observer may subscribe or cancel while being told.
    auto observers = *observers_;
    for (auto& [id, observer] : observers) {
      if (observers_->count(id)) observer(value_);
    }
  }

  [[nodiscard]] Subscription observe(Observer observer) {
    int id = nextId_++;
    (*observers_)[id] = std::move(observer);
    std::weak_ptr<std::map<int, Observer>> weak = observers_;
    return Subscription([weak, id] {
      if (auto observers = weak.lock()) observers->erase(id);
    });
  }

 private:
  T value_{};
  std::shared_ptr<std::map<int, Observer>> observers_ = std::make_shared<std::map<int, Observer>>();
  int nextId_ = 0;
};

}  // namespace tirn::platform
