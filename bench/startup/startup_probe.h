// What both start-up programs report, measured the same way: a timer of 1 ms
// on the main loop looks for the window being mapped, then for the page
// having finished loading, and then takes the end of the next frame the
// window paints as the page painted. Times are CLOCK_MONOTONIC microseconds
// (g_get_monotonic_time), printed on standard output as
//   mapped <us>
//   painted <us>
// for compare_startup.py, which took the time just before it started the
// program. Then the program quits.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <functional>

namespace tirn::bench {

class StartupProbe {
 public:
  // `window` and `view` are asked on each tick (either may not exist yet);
  // `quit` ends the program once both times are out.
  StartupProbe(std::function<GtkWindow*()> window, std::function<WebKitWebView*()> view, std::function<void()> quit)
      : window_(std::move(window)), view_(std::move(view)), quit_(std::move(quit)) {
    g_timeout_add(1, tick, this);
  }

 private:
  static gboolean tick(gpointer data) {
    auto* self = static_cast<StartupProbe*>(data);
    GtkWindow* window = self->window_();
    if (!window) return G_SOURCE_CONTINUE;
    if (!self->mapped_ && gtk_widget_get_mapped(GTK_WIDGET(window))) {
      self->mapped_ = true;
      std::printf("mapped %lld\n", static_cast<long long>(g_get_monotonic_time()));
    }
    WebKitWebView* view = self->view_();
    if (!self->mapped_ || !view || !gtk_widget_get_mapped(GTK_WIDGET(view))) return G_SOURCE_CONTINUE;
    if (webkit_web_view_is_loading(view) || !webkit_web_view_get_uri(view)) return G_SOURCE_CONTINUE;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
    if (!clock) return G_SOURCE_CONTINUE;
    g_signal_connect(clock, "after-paint", G_CALLBACK(afterPaint), self);
    gtk_widget_queue_draw(GTK_WIDGET(view));
    return G_SOURCE_REMOVE;
  }
  static void afterPaint(GdkFrameClock* clock, gpointer data) {
    auto* self = static_cast<StartupProbe*>(data);
    g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(afterPaint), self);
    std::printf("painted %lld\n", static_cast<long long>(g_get_monotonic_time()));
    std::fflush(stdout);
    self->quit_();
  }

  std::function<GtkWindow*()> window_;
  std::function<WebKitWebView*()> view_;
  std::function<void()> quit_;
  bool mapped_ = false;
};

}  // namespace tirn::bench
