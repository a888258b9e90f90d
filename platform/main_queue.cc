#include "platform/main_queue.h"

#include <glib.h>

#include <memory>

namespace tirn::platform {
namespace {

gboolean runOnce(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) { delete static_cast<Task*>(data); }

}  // namespace

void postToMain(Task task) {
  // g_main_context_invoke_full would run the task at once when called on
  // the main thread; posting keeps "next turn" true for every caller.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runOnce, new Task(std::move(task)), deleteTask);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

SourceHandle postToMainAfter(std::chrono::milliseconds delay, Task task) {
  guint id = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), runOnce,
                                new Task(std::move(task)), deleteTask);
  return SourceHandle(id);
}

}  // namespace tirn::platform
