// The remote commands of playback (media keys, headset buttons, the desktop's
// media controls): the five the application handles, each enabled and given
// handlers by the application. Whatever receives such commands from the
// desktop (the MPRIS player on the session bus) calls dispatch(); that
// caller decides on which turn of the main loop a command runs.
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace tirn::platform {

enum class RemoteCommand { kPlay, kPause, kTogglePlayPause, kNextTrack, kPreviousTrack };
inline constexpr std::array<RemoteCommand, 5> kRemoteCommands = {
    RemoteCommand::kPlay, RemoteCommand::kPause, RemoteCommand::kTogglePlayPause, RemoteCommand::kNextTrack,
    RemoteCommand::kPreviousTrack};

enum class RemoteCommandStatus { kSuccess, kCommandFailed };

class RemoteCommandCenter {
 public:
  using Handler = std::function<RemoteCommandStatus()>;

  RemoteCommandCenter() = default;
  RemoteCommandCenter(const RemoteCommandCenter&) = delete;
  RemoteCommandCenter& operator=(const RemoteCommandCenter&) = delete;

  // The application wants remote-control events from now on.
  void beginReceivingRemoteControlEvents() { receiving_ = true; }

  void setEnabled(RemoteCommand command, bool enabled) { slot(command).enabled = enabled; }
  bool isEnabled(RemoteCommand command) const { return slot(command).enabled; }
  // Handlers stay for the life of the center.
  void addHandler(RemoteCommand command, Handler handler) { slot(command).handlers.push_back(std::move(handler)); }

  // Runs the command's handlers in the order they were added; the last
  // status. A disabled command, one without handlers, or any command before
  // the application receives remote-control events fails without running
  // anything.
  RemoteCommandStatus dispatch(RemoteCommand command);

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct RemoteCommandCenterProbe;

  struct Slot {
    bool enabled = false;
    std::vector<Handler> handlers;
  };
  Slot& slot(RemoteCommand command) { return slots_[static_cast<std::size_t>(command)]; }
  const Slot& slot(RemoteCommand command) const { return slots_[static_cast<std::size_t>(command)]; }

  bool receiving_ = false;
  std::array<Slot, kRemoteCommands.size()> slots_;
};

}  // namespace tirn::platform
