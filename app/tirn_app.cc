#include "app/tirn_app.h"

#include <chrono>

#include "app/tirn_app_services.h"
#include "app/runtime/page_bridge.h"
#include "platform/main_queue.h"
#include "platform/worker_thread.h"

namespace tirn {

TirnApp::Services::Services(GtkApplication* application, runtime::AppDeepLinkRouter& router)
    : application(application), router(router) {}

runtime::AdBlockWebViewContext TirnApp::Services::blockingViewContext() {
  runtime::AdBlockWebViewContext context;
  context.pool = &pool;
  context.ruleCache = &ruleCache;
  context.styleCache = &styleCache;
  context.bridge = &coreBridge;
  context.accounts = &accounts;
  context.installPageBridge = [this](WebKitUserContentManager* manager, const std::string& platformId) {
    runtime::installPageBridge(manager, runtime::WeakTavixScriptHandler(platformId, pool, notifications));
  };
  return context;
}

TirnApp::TirnApp(TirnAppOptions options) : application_(router_, options.applicationId) {
  application_.onStartup = [this](GtkApplication* application) { startUp(application); };
  application_.onActivate = [this](GtkApplication* application) { activate(application); };
}

TirnApp::~TirnApp() = default;

int TirnApp::run(int argc, char** argv) { return application_.run(argc, argv); }

void TirnApp::startUp(GtkApplication* application) {
  services_ = std::make_unique<Services>(application, router_);
  Services& services = *services_;
  // The engine is built off the main thread; the rule list is looked up (or
  // converted on a worker and compiled) before the first view needs it.
  platform::runOnWorker([&bridge = services.coreBridge] { bridge.prepareEngine(); });
  services.ruleCache.preloadIfNeeded();
  // The window first: a link handed over with the start opens its platform
  // in it (the launcher shows views only once a window takes them).
  services.window = std::make_unique<runtime::LauncherWindow>(application, services.store, services.launcher);
  // The warm-up view starts the web process shortly after the window, so
  // the first platform opens without waiting for it.
  services.prewarm = platform::postToMainAfter(std::chrono::milliseconds(50),
                                               [&pool = services.pool] { pool.prewarmProcessIfNeeded(); });
}

void TirnApp::activate(GtkApplication* application) {
  Services& services = *services_;
  // A closed window is gone for good; a later activation makes a new one.
  if (!services.window->window()) {
    services.window = std::make_unique<runtime::LauncherWindow>(application, services.store, services.launcher);
  }
  services.window->present();
}

}  // namespace tirn
