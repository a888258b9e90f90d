// TirnApp: the composition root. It makes the one instance of every shared
// service (user defaults, notification center, web session, audio session,
// now-playing center, deep-link router, web view pool, ...) and hands each
// to the classes that need it by reference; nothing below this file makes
// or looks up a process-wide instance of its own.
//
// The router exists from the start, since links are routed as soon as the
// application runs; everything else is made when the primary instance
// starts up (a second start only hands its links over and ends).
//
// Adding a service: a member of TirnApp::Services (tirn_app_services.h),
// placed after what it needs and initialised from those members; a step
// that must run at start-up goes into TirnApp::startUp (tirn_app.cc).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/runtime/deep_link_router.h"
#include "app/runtime/localized.h"
#include "app/runtime/tirn_application.h"
#include "app/runtime/tirn_core_bridge.h"
#include "app/runtime/web_view_pool.h"

namespace tirn {

struct TirnAppOptions {
  std::string applicationId = runtime::kApplicationId;
  // The core functions the bridge calls; empty: the linked core. Tests give
  // a slow one.
  std::function<runtime::CoreFunctions()> core;
  // What the warm-up view loads; none: the connection-hint page. Tests give
  // a local page.
  std::optional<runtime::WebViewPool::Options> poolOptions;
  // Where the catalogs of the interface texts are read from.
  std::string localeDir = i18n::installedLocaleDir();
};

class TirnApp {
 public:
  explicit TirnApp(TirnAppOptions options = {});
  ~TirnApp();
  TirnApp(const TirnApp&) = delete;
  TirnApp& operator=(const TirnApp&) = delete;

  // Runs the application until its last window closes; the exit status.
  int run(int argc, char** argv);

  GApplication* application() const { return application_.application(); }

  // The services, once the primary instance has started up.
  struct Services;
  Services* services() const { return services_.get(); }

 private:
  void startUp(GtkApplication* application);
  void activate(GtkApplication* application);

  TirnAppOptions options_;
  runtime::AppDeepLinkRouter router_;
  runtime::TirnApplication application_;
  std::unique_ptr<Services> services_;
};

}  // namespace tirn
