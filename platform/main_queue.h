// The main queue: work posted here runs on the GLib main context of the
// main thread, in the order it was posted. post() may be called from any
// thread; the task always runs on the main loop.
#pragma once

#include <chrono>
#include <functional>

#include "platform/gobject_ptr.h"

namespace tirn::platform {

using Task = std::function<void()>;

// Runs `task` on the next turn of the main loop.
void postToMain(Task task);

// Runs `task` on the main loop once `delay` has passed. The returned handle
// cancels the task when it goes away before the task ran; keep it for as
// long as the task may run, or call forget() on it to let the task outlive
// the handle.
[[nodiscard]] SourceHandle postToMainAfter(std::chrono::milliseconds delay, Task task);

}  // namespace tirn::platform
