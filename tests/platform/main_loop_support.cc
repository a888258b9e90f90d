#include "tests/platform/main_loop_support.h"

#include <glib.h>

namespace tirn::testing {

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  gint64 deadline = g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  // A periodic wake-up so a blocking iteration never outlives the deadline.
  guint wake = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool met = condition();
  while (!met && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    met = condition();
  }
  g_source_remove(wake);
  return met;
}

void drainMainContext() {
  // Bounded: a widget tree may keep an idle source ready for ever.
  for (int round = 0; round < 200; ++round) {
    if (!g_main_context_iteration(nullptr, FALSE)) break;
  }
}

}  // namespace tirn::testing
