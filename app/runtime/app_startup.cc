#include "app/runtime/app_startup.h"

#include "platform/main_queue.h"

namespace tirn::runtime {

AppStartup::AppStartup(StartupSteps steps) : steps_(std::move(steps)) {
  if (steps_.acceptAllCookies) steps_.acceptAllCookies();
  if (steps_.configureBackgroundAudio) steps_.configureBackgroundAudio();
  if (steps_.observeAppLifecycle) steps_.observeAppLifecycle();
  std::weak_ptr<AppStartup*> weak = self_;
  worker_ = std::thread([weak, prepareEngine = steps_.prepareEngine] {
    if (prepareEngine) prepareEngine();
    // Here the engine is ready on the worker thread: the rule list belongs
    // to the main loop, so it is posted there.
    platform::postToMain([weak] {
      auto self = weak.lock();
      if (self && *self && (*self)->steps_.preloadRuleList) (*self)->steps_.preloadRuleList();
    });
  });
  prewarm_ = platform::postToMainAfter(kPrewarmDelay, [this] {
    if (steps_.prewarm) steps_.prewarm();
  });
}

AppStartup::~AppStartup() {
  *self_ = nullptr;
  if (worker_.joinable()) worker_.join();
}

}  // namespace tirn::runtime
