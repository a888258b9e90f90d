// The now-playing record of the application's media: the current record,
// or none, with every change published. Nothing here talks to the desktop;
// the application's MPRIS player (app/runtime/mpris_media_remote.h) observes
// `info` and shows it on the session bus. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/published.h"

namespace tirn::platform {

struct NowPlayingInfo {
  std::string title;
  std::string artist;
  double playbackRate = 0.0;  // 1.0 while playing, 0.0 while paused
  std::optional<double> duration;     // seconds
  std::optional<double> elapsedTime;  // seconds
  std::string artworkUrl;             // empty when the page names none

  bool operator==(const NowPlayingInfo&) const = default;
};

class NowPlayingCenter {
 public:
  NowPlayingCenter() = default;
  NowPlayingCenter(const NowPlayingCenter&) = delete;
  NowPlayingCenter& operator=(const NowPlayingCenter&) = delete;

  Published<std::optional<NowPlayingInfo>> info;
};

}  // namespace tirn::platform
