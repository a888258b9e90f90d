// The now-playing information the desktop's media controls show (exported
// over MPRIS by the application). Holds the current record, or none; every
// change is published. Main thread only.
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

  bool operator==(const NowPlayingInfo&) const = default;
};

class NowPlayingCenter {
 public:
  NowPlayingCenter() = default;
  NowPlayingCenter(const NowPlayingCenter&) = delete;
  NowPlayingCenter& operator=(const NowPlayingCenter&) = delete;

  // The process-wide center, made on first use and never released.
  static NowPlayingCenter& shared();

  Published<std::optional<NowPlayingInfo>> info;
};

}  // namespace tirn::platform
