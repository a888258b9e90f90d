/*
 * Both methods share interruptions_: observers register on it, and a report is set as its value.
 */
#include "platform/audio_session.h"

namespace tirn::platform {

Subscription AudioSession::observeInterruptions(InterruptionObserver observer) {
  return interruptions_.observe(std::move(observer));
}

void AudioSession::reportInterruption(const nlohmann::json& userInfo) { interruptions_.set(userInfo); }

}  // namespace tirn::platform
