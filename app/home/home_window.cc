/*
 * Builds the top-level window in order: the theme, a window of 420 x 860 by default, then a new
 * frame as its child, which the caller can also get through `frameOut`.
 */
#include "app/home/home_window.h"

#include "app/home/home_theme.h"

namespace tirn::home {

GtkWindow* createHomeWindow(GtkApplication* application, HomeModel& model, HomeFrame::Options options,
                            HomeFrame** frameOut) {
  installHomeTheme();
  // A null application gives a plain window that no GtkApplication tracks.
  GtkWidget* window = application ? gtk_application_window_new(application) : gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Tirn");
  gtk_window_set_default_size(GTK_WINDOW(window), kHomeWindowWidth, kHomeWindowHeight);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  HomeFrame* frame = HomeFrame::create(model, std::move(options));
  gtk_window_set_child(GTK_WINDOW(window), frame->widget());
  if (frameOut) *frameOut = frame;
  return GTK_WINDOW(window);
}

}  // namespace tirn::home
