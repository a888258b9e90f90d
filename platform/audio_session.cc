#include "platform/audio_session.h"

namespace tirn::platform {

AudioSession& AudioSession::shared() {
  static AudioSession* session = new AudioSession();
  return *session;
}

}  // namespace tirn::platform
