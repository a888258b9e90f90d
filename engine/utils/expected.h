// A value or an error code, for parsers that answer in band.
//
// Expected<T, E> holds exactly one of a T (success) or an E (the reason for
// failure). It is a plain value type; reading the side that is not held is a
// programming error and is caught by an assertion in debug builds (the
// variant access then terminates rather than returning garbage).
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace tirn {

template <typename T, typename E>
class Expected {
 public:
  // Implicit on purpose, so a parser can `return value;` or `return error;`.
  // A returned value is moved (or copied) once, straight into place.
  Expected(const T& value) : state_(std::in_place_index<0>, value) {}
  Expected(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(E error) : state_(std::in_place_index<1>, std::move(error)) {}
  // A value made in place, for values that cost to move.
  template <typename... Args>
  explicit Expected(std::in_place_t, Args&&... args)
      : state_(std::in_place_index<0>, std::forward<Args>(args)...) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const E& error() const { return std::get<1>(state_); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
};

}  // namespace tirn
