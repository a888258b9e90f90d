// Playback in the background: the audio session set up for playback, and
// the five remote commands, each enabled and handled by one operation of
// the web view pool, in this order:
//
//   play             userPlayActiveMedia()
//   pause            userPauseAllActiveMedia()
//   toggle           togglePlayPauseMedia()
//   next track       seekNextTrack()
//   previous track   seekPreviousTrack()
//
// Every handler answers success. No other command is enabled. Main thread
// only.
#pragma once

#include "app/runtime/media_control.h"
#include "platform/audio_session.h"
#include "platform/remote_commands.h"

namespace tirn::runtime {

// Sets the playback category and, only when that worked, activates the
// session (a failure of either is dropped); then registers the commands.
// `pool` must outlive `commands`.
void configureBackgroundAudio(platform::AudioSession& session, platform::RemoteCommandCenter& commands,
                              MediaControl& pool);

}  // namespace tirn::runtime
