// The application's one window: phone-shaped by default, resizable, showing
// the home screen's frame.
#pragma once

#include <gtk/gtk.h>

#include "app/home/home_frame.h"

namespace tirn::home {

inline constexpr int kHomeWindowWidth = 420;
inline constexpr int kHomeWindowHeight = 860;

// A new window of `application` (which owns it) showing a new frame over
// `model`. Installs the theme first.
GtkWindow* createHomeWindow(GtkApplication* application, HomeModel& model, HomeFrame::Options options,
                            HomeFrame** frameOut = nullptr);

}  // namespace tirn::home
