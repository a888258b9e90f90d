// The playback audio session: whether another application plays audio, and
// the interruptions of Tirn's playback, for the web view pool to honour.
//
// Linux has no shared audio session that arbitrates between applications,
// so the session keeps these answers itself:
// - category and activation: nothing to set (each web process plays its own
//   PulseAudio/PipeWire stream), so both always succeed;
// - interruptions: reported by a source through reportInterruption(); the
//   base session has none (SleepInterruptions in sleep_interruptions.h turns
//   the machine going to sleep into one);
// - other audio playing: none here; DesktopAudioSession asks the other media
//   players on the session bus (other_media_players.h).
//
// An interruption is described by a dictionary of user information: "type"
// 1 (began) or 0 (ended), and for an ended one "options", whose bit 0 says
// that playback should resume. Values
// of the wrong kind are passed on as they are; the receiver judges them.
// Main thread only.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "platform/published.h"

namespace tirn::platform {

inline constexpr unsigned kAudioInterruptionEnded = 0;
inline constexpr unsigned kAudioInterruptionBegan = 1;
// Bit 0 of an ended interruption's options: playback may resume.
inline constexpr unsigned kAudioInterruptionShouldResume = 1;

class AudioSession {
 public:
  using InterruptionObserver = std::function<void(const nlohmann::json& userInfo)>;

  AudioSession() = default;
  virtual ~AudioSession() = default;
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // Another application's audio is playing now.
  virtual bool isOtherAudioPlaying() const { return false; }

  // The playback category (movie playback, no options), and activation.
  // Both succeed: see the file comment.
  bool setPlaybackCategory() { return true; }
  bool setActive() { return true; }

  // Observers are called synchronously, in the order they subscribed, for
  // every reported interruption.
  [[nodiscard]] Subscription observeInterruptions(InterruptionObserver observer);
  void reportInterruption(const nlohmann::json& userInfo);

 private:
  Published<nlohmann::json> interruptions_;
};

}  // namespace tirn::platform
