/*
 * Checks that a command may run, then calls a snapshot of its handlers, so one added meanwhile
 * waits for the next dispatch.
 */
#include "platform/remote_commands.h"

namespace tirn::platform {

RemoteCommandStatus RemoteCommandCenter::dispatch(RemoteCommand command) {
  const Slot& target = slot(command);
  if (!receiving_ || !target.enabled || target.handlers.empty()) return RemoteCommandStatus::kCommandFailed;
  // Copy: a handler may add handlers.
  std::vector<Handler> handlers = target.handlers;
  RemoteCommandStatus status = RemoteCommandStatus::kSuccess;
  // Each status replaces the last: failure, then success, reports success.
  for (const Handler& handler : handlers) status = handler();
  return status;
}

}  // namespace tirn::platform
