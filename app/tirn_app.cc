#include "app/tirn_app.h"

#include "app/runtime/background_audio.h"
#include "app/runtime/blocking_view_context.h"
#include "app/tirn_app_services.h"

namespace tirn {

TirnApp::Services::Services(GtkApplication* application, runtime::AppDeepLinkRouter& router,
                            const TirnAppOptions& options)
    : application(application), router(router), options(options) {}

runtime::AdBlockWebViewContext TirnApp::Services::blockingViewContext() {
  return runtime::blockingViewContext({.pool = pool,
                                       .ruleCache = ruleCache,
                                       .styleCache = styleCache,
                                       .bridge = coreBridge,
                                       .accounts = &accounts,
                                       .notifications = notifications});
}

TirnApp::TirnApp(TirnAppOptions options)
    : options_(std::move(options)), application_(router_, options_.applicationId) {
  application_.onStartup = [this](GtkApplication* application) { startUp(application); };
  application_.onActivate = [this](GtkApplication* application) { activate(application); };
}

TirnApp::~TirnApp() = default;

int TirnApp::run(int argc, char** argv) {
  // The program name is the X11 window class, which the desktop entry's
  // StartupWMClass names (Wayland uses the application id itself).
  g_set_prgname(options_.applicationId.c_str());
  return application_.run(argc, argv);
}

void TirnApp::startUp(GtkApplication* application) {
  // Before any text is looked up (GTK has set the locale by now).
  i18n::bindTextDomain(options_.localeDir);
  services_ = std::make_unique<Services>(application, router_, options_);
  Services& services = *services_;
  // The window first: a link handed over with the start is opened when the
  // home screen first appears. It is presented on activation, right after
  // start-up, before any of the background work below is done.
  services.home = std::make_unique<home::HomeScreen>(
      application, home::HomeScreenServices{.store = services.store,
                                            .router = services.router,
                                            .pool = services.pool,
                                            .blockingViews = services.blockingViews,
                                            .userDefaults = services.userDefaults,
                                            .scheduler = services.scheduler,
                                            .images = services.images,
                                            .icons = services.icons,
                                            .notifications = &services.notifications,
                                            .configuration = &services.configuration,
                                            .updates = &services.updateCheck,
                                            .dnsShield = &services.dnsShieldAdapter,
                                            .accounts = &services.homeAccounts});
  services.startup = std::make_unique<runtime::AppStartup>(runtime::StartupSteps{
      .acceptAllCookies = [&services] { services.http.setCookiePolicy(platform::HttpCookiePolicy::kAcceptAll); },
      .configureBackgroundAudio =
          [&services] { runtime::configureBackgroundAudio(services.audioSession, services.remoteCommands, services.pool); },
      .observeAppLifecycle =
          [&services] {
            services.lifecycleObservers = std::make_unique<runtime::AppLifecycleObservers>(
                services.pool, services.audioSession, services.backgroundTasks);
            services.sleepInterruptions = std::make_unique<platform::SleepInterruptions>(services.audioSession);
            services.windowLifecycle = std::make_unique<platform::WindowLifecycle>(
                services.home->window(), services.lifecycleObservers->windowObservers());
          },
      .prepareEngine = [&bridge = services.coreBridge] { bridge.prepareEngine(); },
      // Views made before it ends get the list as soon as it is there.
      .preloadRuleList = [&cache = services.ruleCache] { cache.preloadIfNeeded(); },
      .prewarm = [&pool = services.pool] { pool.prewarmProcessIfNeeded(); },
  });
}

void TirnApp::activate(GtkApplication* application) {
  Services& services = *services_;
  // A closed window is gone for good; a later activation makes a new one.
  if (!services.home->window()) {
    services.home->present();
    if (services.lifecycleObservers) {
      services.windowLifecycle = std::make_unique<platform::WindowLifecycle>(
          services.home->window(), services.lifecycleObservers->windowObservers());
    }
  }
  services.home->present();
}

}  // namespace tirn
