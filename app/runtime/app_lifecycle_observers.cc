/*
 * Turns audio interruptions and window state changes into calls on the media pool. Interruptions
 * arrive through the subscription made in the constructor, window events through the callbacks
 * that windowObservers() hands out. Entering the background also opens a background task that
 * either of two callbacks may end; those callbacks reach the object through the shared self_ cell,
 * which the destructor empties.
 */
#include "app/runtime/app_lifecycle_observers.h"

#include <optional>

#include "platform/main_queue.h"

namespace tirn::runtime {
namespace {

// An unsigned integer value, or none for a value of another kind.
std::optional<unsigned long long> unsignedMember(const nlohmann::json& info, const char* key) {
  if (!info.is_object()) return std::nullopt;
  auto found = info.find(key);
  if (found == info.end()) return std::nullopt;
  if (found->is_number_unsigned()) return found->get<unsigned long long>();
  // JSON built from a plain C++ int is stored as signed, so a value of 1 can fail the unsigned
  // test above. Negative numbers give none.
  if (found->is_number_integer() && found->get<long long>() >= 0) return found->get<unsigned long long>();
  return std::nullopt;
}

}  // namespace

AppLifecycleObservers::AppLifecycleObservers(MediaControl& pool, platform::AudioSession& session,
                                             platform::BackgroundTasks& tasks)
    : pool_(pool), session_(session), tasks_(tasks) {
  interruptions_ =
      session_.observeInterruptions([this](const nlohmann::json& userInfo) { audioSessionInterruption(userInfo); });
}

AppLifecycleObservers::~AppLifecycleObservers() { *self_ = nullptr; }

void AppLifecycleObservers::audioSessionInterruption(const nlohmann::json& userInfo) {
  const std::optional<unsigned long long> type = unsignedMember(userInfo, "type");
  // A missing type equals neither constant, so nothing is called.
  if (type == platform::kAudioInterruptionBegan) {
    pool_.pauseForSystemInterruption();
  } else if (type == platform::kAudioInterruptionEnded) {
    const unsigned long long options = unsignedMember(userInfo, "options").value_or(0);
    // The session is activated before the pool hears whether it may resume.
    session_.setActive();
    pool_.clearSystemInterruption((options & platform::kAudioInterruptionShouldResume) != 0);
  }
}

void AppLifecycleObservers::willResignActive() { pool_.setBackgroundMode(true); }

void AppLifecycleObservers::didEnterBackground() {
  auto holder = std::make_shared<Holder>();
  std::weak_ptr<AppLifecycleObservers*> weak = self_;
  // The id is known only once begin() returns, after this handler was made, so both closures share
  // it through the holder.
  holder->id = tasks_.begin(kKeepAudioAliveTaskName, [weak, holder] {
    auto self = weak.lock();
    if (self && *self) (*self)->endTask(holder);
  });
  pool_.setBackgroundMode(true);
  pool_.resumeBackgroundMediaIfPlaying(true);
  platform::postToMainAfter(kKeepAudioAliveFor, [weak, holder] {
    auto self = weak.lock();
    if (self && *self) (*self)->endTask(holder);
  }).forget();
}

void AppLifecycleObservers::endTask(const std::shared_ptr<Holder>& holder) {
  if (holder->id == platform::kInvalidBackgroundTask) return;
  // The id is reset before end() runs, so a second call for this holder returns above.
  tasks_.end(std::exchange(holder->id, platform::kInvalidBackgroundTask));
}

void AppLifecycleObservers::didBecomeActive() {
  pool_.setBackgroundMode(false);
  if (!session_.isOtherAudioPlaying()) pool_.clearSystemInterruption(false);
}

platform::LifecycleObservers AppLifecycleObservers::windowObservers() {
  return {.willResignActive = [this] { willResignActive(); },
          .didEnterBackground = [this] { didEnterBackground(); },
          .willEnterForeground = nullptr,
          .didBecomeActive = [this] { didBecomeActive(); }};
}

}  // namespace tirn::runtime
