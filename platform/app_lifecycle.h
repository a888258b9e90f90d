// The application's lifecycle on the desktop, from its main window:
//
//   will resign active   the main window loses the keyboard focus
//                        (GtkWindow:is-active becomes false)
//   did become active    the main window gains the focus (is-active true)
//   did enter background the main window is hidden or minimised (it stops
//                        being visible, or its GdkToplevel state gains
//                        GDK_TOPLEVEL_STATE_MINIMIZED)
//   will enter foreground the window is shown again and not minimised
//
// Each event is reported once per change: focus and background are followed
// as two states, and an observer hears only transitions. LifecycleStates
// holds that logic without GTK, so it is tested without a display;
// WindowLifecycle feeds it from a window. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/gobject_ptr.h"

namespace tirn::platform {

struct LifecycleObservers {
  std::function<void()> willResignActive;
  std::function<void()> didEnterBackground;
  std::function<void()> willEnterForeground;
  std::function<void()> didBecomeActive;
};

// What is known of the main window at one moment.
struct WindowFacts {
  bool focused = false;
  bool visible = false;
  bool minimized = false;

  bool operator==(const WindowFacts&) const = default;
};

class LifecycleStates {
 public:
  explicit LifecycleStates(LifecycleObservers observers) : observers_(std::move(observers)) {}

  // The window's facts now; observers hear the transitions since the last
  // update. Updates before the window is first shown report nothing; from
  // then on it starts unfocused in the foreground.
  void update(const WindowFacts& facts);

 private:
  LifecycleObservers observers_;
  bool shown_ = false;
  bool active_ = false;
  bool background_ = false;
};

class WindowLifecycle {
 public:
  // Follows `window` (borrowed; it may be destroyed first, after which
  // nothing more is reported).
  WindowLifecycle(GtkWindow* window, LifecycleObservers observers);
  ~WindowLifecycle();
  WindowLifecycle(const WindowLifecycle&) = delete;
  WindowLifecycle& operator=(const WindowLifecycle&) = delete;

  // The facts read from the window now.
  WindowFacts facts() const;

 private:
  static void onChanged(GObject* object, GParamSpec* property, gpointer self);
  static void onRealized(GtkWidget* widget, gpointer self);
  void watchSurface();
  void refresh();

  GtkWindow* window_ = nullptr;  // weak
  LifecycleStates states_;
  SignalConnection active_;
  SignalConnection visible_;
  SignalConnection realize_;
  SignalConnection surfaceState_;
};

}  // namespace tirn::platform
