// What tests read of platform objects beyond their calls: readiness that
// tests wait for, and state that only shows later or elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/background_task.h"
#include "platform/http_session.h"
#include "platform/loopback_responder.h"
#include "platform/mpris_player.h"
#include "platform/other_media_players.h"
#include "platform/remote_commands.h"
#include "platform/sleep_interruptions.h"
#include "platform/user_defaults.h"

namespace tirn::platform {

struct HttpRequestProbe {
  // The handle still holds its request: from get() until cancel() or forget().
  static bool holdsRequest(const HttpRequest& request) { return request.state_ != nullptr; }
};

struct LoopbackResponderProbe {
  static int answered(const LoopbackResponder& responder) { return responder.answered(); }
  static int openConnections(const LoopbackResponder& responder) { return responder.openConnections(); }
};

struct UserDefaultsProbe {
  // The file existed but could not be read.
  static bool startedFromUnreadableFile(const UserDefaults& defaults) { return defaults.unreadable_; }
};

struct SleepInterruptionsProbe {
  // The signal is subscribed.
  static bool listening(const SleepInterruptions& interruptions) { return interruptions.subscription_ != 0; }
};

struct OtherMediaPlayersProbe {
  // The bus is watched and the players present then were asked.
  static bool ready(const OtherMediaPlayers& players) { return players.ready_; }
  static const OtherMediaPlayers& players(const DesktopAudioSession& session) { return session.players_; }
};

struct MprisPlayerProbe {
  static const MprisState& state(const MprisPlayer& player) { return player.state_; }
  // The bus name is ours.
  static bool ownsName(const MprisPlayer& player) { return player.ownsName_; }
};

struct RemoteCommandCenterProbe {
  static bool isReceivingRemoteControlEvents(const RemoteCommandCenter& center) { return center.receiving_; }
  static std::size_t handlerCount(const RemoteCommandCenter& center, RemoteCommand command) {
    return center.slot(command).handlers.size();
  }
};

struct ApplicationBackgroundTasksProbe {
  // Names of the active assertions, oldest first.
  static std::vector<std::string> activeNames(const ApplicationBackgroundTasks& tasks) {
    std::vector<std::string> names;
    for (const auto& [id, entry] : tasks.entries_) names.push_back(entry.name);
    return names;
  }
};

}  // namespace tirn::platform
