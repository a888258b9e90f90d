// The web view pool's operations that start-up, the lifecycle observers and
// the remote commands call, as an interface so that those callers are
// tested against a recording fake. WebViewPool is the one implementation.
#pragma once

namespace tirn::runtime {

class MediaControl {
 public:
  virtual ~MediaControl() = default;
  virtual void prewarmProcessIfNeeded() = 0;
  virtual void userPlayActiveMedia() = 0;
  virtual void userPauseAllActiveMedia() = 0;
  virtual void togglePlayPauseMedia() = 0;
  virtual void seekNextTrack() = 0;
  virtual void seekPreviousTrack() = 0;
  virtual void pauseForSystemInterruption() = 0;
  virtual void clearSystemInterruption(bool allowResume) = 0;
  virtual void setBackgroundMode(bool background) = 0;
  virtual void resumeBackgroundMediaIfPlaying(bool allowBgTransition) = 0;
};

}  // namespace tirn::runtime
