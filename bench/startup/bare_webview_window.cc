// The yardstick for Tirn's start-up: a bare GTK 4 window holding one
// WebKitWebView that loads the local page given as the first argument. A
// plain GtkApplication with the default flags, so it registers on the
// session bus as any application does (and as Tirn must, to take links).
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "bench/startup/startup_probe.h"

namespace {

struct Bare {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  const char* page = nullptr;
};

void activate(GtkApplication* application, gpointer data) {
  auto* bare = static_cast<Bare*>(data);
  bare->window = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_default_size(bare->window, 1100, 760);
  bare->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_window_set_child(bare->window, GTK_WIDGET(bare->view));
  webkit_web_view_load_uri(bare->view, bare->page);
  gtk_window_present(bare->window);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Bare bare;
  bare.page = argv[1];
  GtkApplication* application = gtk_application_new("org.tirn.bench.BareWebView", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(application, "activate", G_CALLBACK(activate), &bare);
  tirn::bench::StartupProbe probe([&] { return bare.window; }, [&] { return bare.view; },
                                  [&] { g_application_quit(G_APPLICATION(application)); });
  char* args[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(application), 1, args);
  g_object_unref(application);
  return status;
}
