/*
 * Checks the wiring from remote commands to the media pool. configureBackgroundAudio() registers
 * the handlers; from then on a dispatched command leads to one pool operation, seen as a string in
 * pool.calls, and reports success. With no handler, or when the command is disabled, dispatch()
 * reports failure.
 */
#include "app/runtime/background_audio.h"

#include <gtest/gtest.h>

#include "tests/app/runtime/media_control_support.h"
#include "tests/platform/platform_probes_support.h"

namespace tirn::runtime {
namespace {

using platform::RemoteCommand;
using platform::RemoteCommandStatus;

TEST(BackgroundAudioTest, EachRemoteCommandCallsItsPoolOperationAndSucceeds) {
  platform::AudioSession session;
  platform::RemoteCommandCenter commands;
  testing::RecordingMediaControl pool;
  EXPECT_EQ(commands.dispatch(RemoteCommand::kPlay), RemoteCommandStatus::kCommandFailed) << "nothing registered yet";

  configureBackgroundAudio(session, commands, pool);
  EXPECT_TRUE(platform::RemoteCommandCenterProbe::isReceivingRemoteControlEvents(commands));
  const struct {
    RemoteCommand command;
    const char* operation;
  } table[] = {
      {RemoteCommand::kPlay, "userPlayActiveMedia()"},
      {RemoteCommand::kPause, "userPauseAllActiveMedia()"},
      {RemoteCommand::kTogglePlayPause, "togglePlayPauseMedia()"},
      {RemoteCommand::kNextTrack, "seekNextTrack()"},
      {RemoteCommand::kPreviousTrack, "seekPreviousTrack()"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.operation);
    pool.calls.clear();
    EXPECT_TRUE(commands.isEnabled(row.command));
    // Exactly one handler, since two would, for example, toggle playback twice for a single
    // command.
    EXPECT_EQ(platform::RemoteCommandCenterProbe::handlerCount(commands, row.command), 1u);
    EXPECT_EQ(commands.dispatch(row.command), RemoteCommandStatus::kSuccess);
    EXPECT_EQ(pool.calls, std::vector<std::string>{row.operation});
  }

  // A disabled command runs nothing.
  pool.calls.clear();
  // The loop has just shown this command working, so the failure below comes from the enabled flag
  // alone.
  commands.setEnabled(RemoteCommand::kNextTrack, false);
  EXPECT_EQ(commands.dispatch(RemoteCommand::kNextTrack), RemoteCommandStatus::kCommandFailed);
  EXPECT_TRUE(pool.calls.empty());
}

}  // namespace
}  // namespace tirn::runtime
