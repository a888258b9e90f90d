// Tirn's start-up as the program runs it (TirnApp, the real services, the
// engine, the warm-up view), started with a link to the catalog entry
// "bench" whose address is the local page compare_startup.py wrote into the
// profile. Reports like the bare window (startup_probe.h).
#include "app/tirn_app.h"
#include "app/tirn_app_services.h"
#include "bench/startup/startup_probe.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  tirn::TirnAppOptions options;
  // Its own id, so that a Tirn already running on the desktop does not
  // take the start over.
  options.applicationId = "org.tirn.bench.Tirn";
  tirn::TirnApp app(std::move(options));
  tirn::bench::StartupProbe probe(
      [&]() -> GtkWindow* {
        auto* services = app.services();
        return services && services->home ? services->home->window() : nullptr;
      },
      [&]() -> WebKitWebView* {
        auto* services = app.services();
        return services ? services->pool.webView("bench") : nullptr;
      },
      [&] { g_application_quit(app.application()); });
  char* args[] = {argv[0], argv[1], nullptr};
  return app.run(2, args);
}
