// tirn-home-startup: time from exec to the first painted frame of the home
// hub (the real application: its composition root, services and window),
// beside a bare GTK window of the same size measured in the same run, the
// two started alternately.
//
//   tirn-home-startup [rounds]          runs both, prints medians and means
//   tirn-home-startup child hub|bare    one start (used by the runs)
//
// Each child prints the monotonic clock at its first painted frame; the
// parent takes the clock just before exec. Run it under a display (Xvfb)
// and a private D-Bus bus, with fresh XDG folders.
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/home/home_window.h"
#include "app/tirn_app.h"
#include "app/tirn_app_services.h"

extern char** environ;

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Prints the time of `widget`'s first painted frame and quits `app`.
void reportFirstPaint(GtkWidget* widget, GApplication* app) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  struct Report {
    GApplication* app;
    bool done = false;
  };
  auto* report = new Report{app};
  g_signal_connect_data(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                          auto* r = static_cast<Report*>(data);
                          if (r->done) return;
                          r->done = true;
                          std::printf("%.3f\n", nowMs());
                          std::fflush(stdout);
                          g_application_quit(r->app);
                        }),
                        report, [](gpointer data, GClosure*) { delete static_cast<Report*>(data); }, GConnectFlags(0));
}

int runHub(int argc, char** argv) {
  tirn::TirnApp app({.applicationId = "org.tirn.TirnBench"});
  g_idle_add(+[](gpointer data) -> gboolean {
    auto* a = static_cast<tirn::TirnApp*>(data);
    auto* services = a->services();
    if (!services || !services->home || !services->home->window() ||
        !gtk_widget_get_mapped(GTK_WIDGET(services->home->window()))) {
      return G_SOURCE_CONTINUE;
    }
    reportFirstPaint(GTK_WIDGET(services->home->window()), a->application());
    return G_SOURCE_REMOVE;
  }, &app);
  return app.run(argc, argv);
}

int runBare(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("org.tirn.TirnBareBench", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* application, gpointer) {
                     GtkWidget* window = gtk_application_window_new(application);
                     gtk_window_set_default_size(GTK_WINDOW(window), tirn::home::kHomeWindowWidth,
                                                 tirn::home::kHomeWindowHeight);
                     g_signal_connect(window, "map", G_CALLBACK(+[](GtkWidget* w, gpointer a) {
                                        reportFirstPaint(w, G_APPLICATION(a));
                                      }),
                                      application);
                     gtk_window_present(GTK_WINDOW(window));
                   }),
                   nullptr);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}

// One child start; the milliseconds from exec to its first paint, or -1.
double timeOne(const char* self, const char* kind) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  char* args[] = {const_cast<char*>(self), const_cast<char*>("child"), const_cast<char*>(kind), nullptr};
  pid_t pid = 0;
  double start = nowMs();
  int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return -1;
  }
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out.empty()) return -1;
  return std::atof(out.c_str()) - start;
}

// Prints the figures of `times`; returns the median.
double summarize(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("%-5s  n=%zu  median %.1f ms  mean %.1f ms  min %.1f ms  max %.1f ms\n", name, times.size(),
              times[times.size() / 2], sum / times.size(), times.front(), times.back());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "child") {
    char* childArgv[] = {argv[0], nullptr};
    return std::string(argv[2]) == "hub" ? runHub(1, childArgv) : runBare(1, childArgv);
  }
  int rounds = argc >= 2 ? std::atoi(argv[1]) : 10;
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  std::vector<double> hub, bare;
  timeOne(self, "hub");  // warms the caches of the first start
  for (int i = 0; i < rounds; ++i) {
    double b = timeOne(self, "bare");
    double h = timeOne(self, "hub");
    if (b > 0) bare.push_back(b);
    if (h > 0) hub.push_back(h);
  }
  g_free(self);
  if (hub.empty() || bare.empty()) {
    std::fprintf(stderr, "no child reported a painted frame (is there a display?)\n");
    return 1;
  }
  double bareMedian = summarize("bare", bare);
  double hubMedian = summarize("hub", hub);
  std::printf("hub / bare (medians): %.2f\n", hubMedian / bareMedian);
  return 0;
}
