// The media remote of the desktop: Tirn's MPRIS player wired to the remote
// command center. Play, Pause, PlayPause, Next and Previous dispatch the
// play, pause, toggle, next-track and previous-track commands, each on its
// own later turn of the main loop (the application's handlers call the web
// view pool: background_audio.h), and the player's PlaybackStatus, Metadata
// and Rate follow the now-playing record that the pool and the page bridge
// keep.
//
// Now-playing record -> MPRIS:
//   none          -> "Stopped", the default title and artist
//   rate > 0      -> "Playing", Rate = the record's rate
//   rate 0        -> "Paused", Rate 1 (MPRIS has no rate 0)
//   title, artist -> xesam:title, xesam:artist (the defaults when empty)
//   artwork       -> mpris:artUrl (http and https addresses only)
//   duration      -> mpris:length
//
// WebKit's web process may publish a player of its own for pages that play
// media ("org.mpris.MediaPlayer2.webkit.instance<pid>"); it acts on that one
// page's media element and knows nothing of the pool. Tirn's player is the
// one that carries the application's identity and desktop entry and drives
// the pool.
//
// Main thread only. Borrows both centers, which must outlive it.
#pragma once

#include <functional>

#include <optional>

#include "platform/mpris_player.h"
#include "platform/now_playing.h"
#include "platform/published.h"
#include "platform/remote_commands.h"

namespace tirn::runtime {

class MprisMediaRemote {
 public:
  struct Options {
    platform::MprisPlayer::Options player;
    // What the root interface's Raise does (present the window).
    std::function<void()> raise;
  };

  MprisMediaRemote(platform::RemoteCommandCenter& commands, platform::NowPlayingCenter& nowPlaying,
                   Options options);
  MprisMediaRemote(const MprisMediaRemote&) = delete;
  MprisMediaRemote& operator=(const MprisMediaRemote&) = delete;

  // The player state for a now-playing record (pure).
  static platform::MprisState stateFor(const std::optional<platform::NowPlayingInfo>& info);

 private:
  // Reads its state for tests (tests/app/runtime/runtime_probes_support.h).
  friend struct MprisMediaRemoteProbe;

  platform::MprisPlayer player_;
  platform::Subscription subscription_;
};

}  // namespace tirn::runtime
