// What the application does when the system interrupts its audio and when it
// goes to and comes back from the background (see platform/app_lifecycle.h
// for what those are on the desktop). Every event becomes calls of the web
// view pool:
//
// - audio interruption, by the "type" of its user information (an unsigned
//   integer; missing, of another kind or another value: nothing):
//     1 began   pauseForSystemInterruption()
//     0 ended   the session is activated again (a failure is dropped), then
//               clearSystemInterruption(allowResume: bit 0 of "options"),
//               the options being 0 when missing or of another kind
// - will resign active: setBackgroundMode(true)
// - did enter background: a background task "TirnKeepAudioAlive" begins,
//   then setBackgroundMode(true), resumeBackgroundMediaIfPlaying(true), and
//   0.8 s later the task ends, or at its expiry when that comes first; each
//   entry has its own holder, so the later of the two endings does nothing
// - did become active: setBackgroundMode(false), then, only when no other
//   application plays audio, clearSystemInterruption(false)
//
// The events arrive on the main loop (window signals, bus signals), so the
// pool is called at once. Main thread only.
#pragma once

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/runtime/media_control.h"
#include "platform/app_lifecycle.h"
#include "platform/audio_session.h"
#include "platform/background_task.h"
#include "platform/published.h"

namespace tirn::runtime {

inline constexpr char kKeepAudioAliveTaskName[] = "TirnKeepAudioAlive";
inline constexpr std::chrono::milliseconds kKeepAudioAliveFor{800};

class AppLifecycleObservers {
 public:
  // Borrows all three; they must outlive this. Observes the session's
  // interruptions from now on.
  AppLifecycleObservers(MediaControl& pool, platform::AudioSession& session, platform::BackgroundTasks& tasks);
  AppLifecycleObservers(const AppLifecycleObservers&) = delete;
  AppLifecycleObservers& operator=(const AppLifecycleObservers&) = delete;
  ~AppLifecycleObservers();

  void audioSessionInterruption(const nlohmann::json& userInfo);
  void willResignActive();
  void didEnterBackground();
  void didBecomeActive();

  // The observers for a WindowLifecycle of the main window.
  platform::LifecycleObservers windowObservers();

 private:
  struct Holder {
    platform::BackgroundTaskId id = platform::kInvalidBackgroundTask;
  };
  void endTask(const std::shared_ptr<Holder>& holder);

  MediaControl& pool_;
  platform::AudioSession& session_;
  platform::BackgroundTasks& tasks_;
  platform::Subscription interruptions_;
  // Timers and expiry handlers that run after this is gone find it expired.
  std::shared_ptr<AppLifecycleObservers*> self_ = std::make_shared<AppLifecycleObservers*>(this);
};

}  // namespace tirn::runtime
