#include "app/runtime/background_audio.h"

namespace tirn::runtime {

void configureBackgroundAudio(platform::AudioSession& session, platform::RemoteCommandCenter& commands,
                              MediaControl& pool) {
  if (session.setPlaybackCategory()) session.setActive();
  commands.beginReceivingRemoteControlEvents();
  using platform::RemoteCommand;
  const struct {
    RemoteCommand command;
    void (MediaControl::*operation)();
  } table[] = {
      {RemoteCommand::kPlay, &MediaControl::userPlayActiveMedia},
      {RemoteCommand::kPause, &MediaControl::userPauseAllActiveMedia},
      {RemoteCommand::kTogglePlayPause, &MediaControl::togglePlayPauseMedia},
      {RemoteCommand::kNextTrack, &MediaControl::seekNextTrack},
      {RemoteCommand::kPreviousTrack, &MediaControl::seekPreviousTrack},
  };
  for (const auto& row : table) {
    commands.setEnabled(row.command, true);
    // The receiver of desktop commands already runs them on a later turn of
    // the main loop, so the pool is called directly.
    commands.addHandler(row.command, [&pool, operation = row.operation] {
      (pool.*operation)();
      return platform::RemoteCommandStatus::kSuccess;
    });
  }
}

}  // namespace tirn::runtime
