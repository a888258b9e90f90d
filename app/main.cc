// Tirn's executable: the application, its launcher window and the start of
// the shared services; everything else lives in the tirn_app library.
#include <chrono>
#include <memory>

#include "app/runtime/deep_link_router.h"
#include "app/runtime/launcher_window.h"
#include "app/runtime/platform_launcher.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/tirn_application.h"
#include "app/runtime/web_view_pool.h"
#include "platform/main_queue.h"

int main(int argc, char** argv) {
  using namespace tirn::runtime;
  TirnApplication application(AppDeepLinkRouter::shared());
  std::unique_ptr<PlatformStore> store;
  std::unique_ptr<PlatformLauncher> launcher;
  std::unique_ptr<LauncherWindow> window;
  application.onActivate = [&](GtkApplication* gtkApplication) {
    if (!window) {
      store = std::make_unique<PlatformStore>();
      launcher = std::make_unique<PlatformLauncher>(*store, AppDeepLinkRouter::shared(), WebViewPool::shared());
      window = std::make_unique<LauncherWindow>(gtkApplication, *store, *launcher);
      // The warm-up view starts the web process shortly after the window,
      // so the first platform opens without waiting for it.
      tirn::platform::postToMainAfter(std::chrono::milliseconds(50), [] {
        WebViewPool::shared().prewarmProcessIfNeeded();
      }).forget();
    }
    window->present();
  };
  return application.run(argc, argv);
}
