/*
 * Joins a desktop media player to the application in both directions. Player buttons become
 * dispatched remote commands, and each change of the now-playing record becomes a complete new
 * player state, computed by stateFor without reference to the previous one.
 */
#include "app/runtime/mpris_media_remote.h"

#include <cmath>
#include <utility>

#include "app/runtime/web_view_pool.h"

namespace tirn::runtime {
namespace {

platform::MprisPlayer::Commands commandsFor(platform::RemoteCommandCenter& center, std::function<void()> raise) {
  using platform::RemoteCommand;
  // The inner closure keeps the command by value, because the parameter is gone when a button is
  // pressed, and the center by reference.
  auto dispatch = [&center](RemoteCommand command) { return [&center, command] { center.dispatch(command); }; };
  platform::MprisPlayer::Commands commands;
  commands.play = dispatch(RemoteCommand::kPlay);
  commands.pause = dispatch(RemoteCommand::kPause);
  commands.playPause = dispatch(RemoteCommand::kTogglePlayPause);
  commands.next = dispatch(RemoteCommand::kNextTrack);
  commands.previous = dispatch(RemoteCommand::kPreviousTrack);
  commands.raise = std::move(raise);
  return commands;
}

bool isWebAddress(const std::string& url) { return url.starts_with("https://") || url.starts_with("http://"); }

}  // namespace

MprisMediaRemote::MprisMediaRemote(platform::RemoteCommandCenter& commands, platform::NowPlayingCenter& nowPlaying,
                                   Options options)
    : player_(commandsFor(commands, std::move(options.raise)), std::move(options.player)) {
  // Shows a record that was set before this object existed, without waiting for its next change.
  player_.setState(stateFor(nowPlaying.info.get()));
  // The callback uses player_ through this. Since subscription_ is declared after player_, it is
  // destroyed first.
  subscription_ = nowPlaying.info.observe(
      [this](const std::optional<platform::NowPlayingInfo>& info) { player_.setState(stateFor(info)); });
}

platform::MprisState MprisMediaRemote::stateFor(const std::optional<platform::NowPlayingInfo>& info) {
  platform::MprisState state;
  // Defaults go in before the early return, so a missing record and empty fields both end up with
  // them.
  state.title = kDefaultNowPlayingTitle;
  state.artist = kDefaultNowPlayingArtist;
  if (!info) return state;
  using Status = platform::MprisState::Status;
  // A negative or NaN rate also fails the comparison and counts as paused with rate 1.0; a rate of
  // 1.5 plays at 1.5.
  state.status = info->playbackRate > 0 ? Status::kPlaying : Status::kPaused;
  state.rate = info->playbackRate > 0 ? info->playbackRate : 1.0;
  if (!info->title.empty()) state.title = info->title;
  if (!info->artist.empty()) state.artist = info->artist;
  // The desktop shell fetches the artwork itself: a page must not make it
  // read local files or other schemes.
  if (isWebAddress(info->artworkUrl)) state.artUrl = info->artworkUrl;
  // An absent, infinite, NaN, zero or negative duration leaves the length unset; casting a
  // non-finite double to an integer would be undefined. 212.5 seconds becomes 212,500,000.
  if (info->duration && std::isfinite(*info->duration) && *info->duration > 0) {
    state.lengthMicroseconds = static_cast<std::int64_t>(*info->duration * 1e6);
  }
  return state;
}

}  // namespace tirn::runtime
