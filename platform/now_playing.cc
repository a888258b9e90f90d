/*
 * Keeps one process-wide now-playing center, made on first use and never destroyed.
 */
#include "platform/now_playing.h"

namespace tirn::platform {

NowPlayingCenter& NowPlayingCenter::shared() {
  static NowPlayingCenter* center = new NowPlayingCenter();
  return *center;
}

}  // namespace tirn::platform
