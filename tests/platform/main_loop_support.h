// Waiting in tests without sleeping: iterate the default main context until
// a condition holds, or until a timeout passes. Nothing else is run in the
// meantime but what the main loop dispatches (server answers, web view
// signals, script results, posted tasks).
#pragma once

#include <chrono>
#include <functional>

namespace tirn::testing {

inline constexpr std::chrono::milliseconds kDefaultWaitTimeout{15000};

// Iterates the main context until `condition()` is true. Returns false when
// `timeout` passed first. `condition` is checked before every iteration.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDefaultWaitTimeout);

// Dispatches whatever is ready now, without blocking (several rounds, so
// that tasks posted by tasks also run).
void drainMainContext();

}  // namespace tirn::testing
