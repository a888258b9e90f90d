// The start-up sequence of the application, in this order:
//
//   1. acceptAllCookies          now
//   2. configureBackgroundAudio  now
//   3. observeAppLifecycle       now
//   4. prepareEngine             on a worker thread, started now and never
//                                waited for; when it is done,
//      preloadRuleList           on the main loop
//   5. prewarm                   on the main loop, 0.05 s after now
//
// So the engine is built off the main thread, the rule list is looked up or
// compiled only once the engine exists, and nothing the window shows waits
// for either. Every step may be empty. Main thread only (but step 4's first
// half).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/gobject_ptr.h"

namespace tirn::runtime {

inline constexpr std::chrono::milliseconds kPrewarmDelay{50};

struct StartupSteps {
  std::function<void()> acceptAllCookies;
  std::function<void()> configureBackgroundAudio;
  std::function<void()> observeAppLifecycle;
  std::function<void()> prepareEngine;  // runs on the worker thread
  std::function<void()> preloadRuleList;
  std::function<void()> prewarm;
};

class AppStartup {
 public:
  // Runs the sequence; returns once steps 1 to 3 have run.
  explicit AppStartup(StartupSteps steps);
  // Waits for the worker, if it still builds the engine (whatever the engine
  // step uses must outlive this); the later main-loop steps do not run.
  ~AppStartup();
  AppStartup(const AppStartup&) = delete;
  AppStartup& operator=(const AppStartup&) = delete;

 private:
  StartupSteps steps_;
  std::thread worker_;
  platform::SourceHandle prewarm_;
  // The worker's continuation finds this expired once the sequence is gone.
  std::shared_ptr<AppStartup*> self_ = std::make_shared<AppStartup*>(this);
};

}  // namespace tirn::runtime
