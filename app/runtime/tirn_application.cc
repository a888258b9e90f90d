/*
 * Wraps the GTK application and forwards its startup, activate and open signals to the optional
 * callbacks and the deep-link router. The static handlers get the C++ object back from the
 * signal's data pointer. An open routes its URIs in order and then activates the application, so
 * the links are handled before onActivate runs.
 */
#include "app/runtime/tirn_application.h"

namespace tirn::runtime {

TirnApplication::TirnApplication(AppDeepLinkRouter& router, const std::string& applicationId) : router_(router) {
  // HANDLES_OPEN makes GApplication turn command-line arguments into files and emit "open" for
  // them in place of "activate".
  application_ = platform::GObjectPtr<AdwApplication>::adopt(
      adw_application_new(applicationId.c_str(), G_APPLICATION_HANDLES_OPEN));
  startup_ = platform::SignalConnection(
      application_.get(), g_signal_connect(application_.get(), "startup", G_CALLBACK(onStartupSignal), this));
  activate_ = platform::SignalConnection(
      application_.get(), g_signal_connect(application_.get(), "activate", G_CALLBACK(onActivateSignal), this));
  open_ = platform::SignalConnection(application_.get(),
                                     g_signal_connect(application_.get(), "open", G_CALLBACK(onOpenSignal), this));
}

TirnApplication::~TirnApplication() {
  // The handlers carry a raw pointer to this object, so they are cut while it is still whole, in
  // case the application outlives it.
  startup_.disconnect();
  activate_.disconnect();
  open_.disconnect();
}

int TirnApplication::run(int argc, char** argv) { return g_application_run(application(), argc, argv); }

void TirnApplication::onStartupSignal(GApplication* application, gpointer data) {
  auto* self = static_cast<TirnApplication*>(data);
  if (self->onStartup) self->onStartup(GTK_APPLICATION(application));
}

void TirnApplication::onActivateSignal(GApplication* application, gpointer data) {
  auto* self = static_cast<TirnApplication*>(data);
  if (self->onActivate) self->onActivate(GTK_APPLICATION(application));
}

void TirnApplication::onOpenSignal(GApplication* application, GFile** files, gint count, const gchar*,
                                   gpointer data) {
  auto* self = static_cast<TirnApplication*>(data);
  for (gint i = 0; i < count; ++i) {
    platform::GCharPtr uri(g_file_get_uri(files[i]));
    if (uri) self->router_.handle(uri.get());
  }
  // The window shows the opened platform; bring it up (or make it).
  g_application_activate(application);
}

}  // namespace tirn::runtime
