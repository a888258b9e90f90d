// Binding: a two-way reference to a value that a screen owns (a published
// value), handed to a view that reads and writes it. An unbound Binding
// reads the default value and drops writes. Main thread only.
#pragma once

#include <utility>

#include "platform/published.h"

namespace tirn::runtime {

template <typename T>
class Binding {
 public:
  Binding() = default;
  // Borrows `source`, which must outlive every copy of the binding.
  Binding(platform::Published<T>& source) : source_(&source) {}  // NOLINT: implicit on purpose

  const T& get() const {
    static const T kUnbound{};
    return source_ ? source_->get() : kUnbound;
  }
  void set(T value) const {
    if (source_) source_->set(std::move(value));
  }

 private:
  platform::Published<T>* source_ = nullptr;
};

}  // namespace tirn::runtime
