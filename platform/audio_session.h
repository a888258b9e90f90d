// The playback audio session. Linux has no shared audio session that tells
// an application about other applications' audio or about calls, so the
// session here reports none; tests give the pool a fake that does.
#pragma once

namespace tirn::platform {

class AudioSession {
 public:
  virtual ~AudioSession() = default;
  // Another application's audio is playing now.
  virtual bool isOtherAudioPlaying() const { return false; }
};

}  // namespace tirn::platform
