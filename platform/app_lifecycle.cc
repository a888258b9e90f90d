/*
 * Turns GTK window signals into focus and background transitions. Each signal leads to refresh,
 * which reads a complete set of facts from the window and passes it to LifecycleStates::update;
 * that compares them with its stored flags and calls observers only for differences. Signal order
 * therefore matters little, as no handler relies on which property changed.
 */
#include "platform/app_lifecycle.h"

namespace tirn::platform {

void LifecycleStates::update(const WindowFacts& facts) {
  // Until the window is first shown it is in neither state.
  if (!shown_ && !facts.visible) return;
  shown_ = true;
  const bool background = !facts.visible || facts.minimized;
  // A minimised window that still reports focus counts as inactive: focused, visible and minimized
  // all true gives resign active, then enter background.
  const bool active = facts.focused && !background;
  // Losing the focus comes before going to the background, and coming back
  // before gaining the focus, so observers never see a background window
  // that is still active.
  if (active_ && !active) {
    // Each flag changes before its observer runs, so an update made from inside the observer does
    // not report the same transition again.
    active_ = false;
    if (observers_.willResignActive) observers_.willResignActive();
  }
  if (!background_ && background) {
    background_ = true;
    if (observers_.didEnterBackground) observers_.didEnterBackground();
  } else if (background_ && !background) {
    background_ = false;
    if (observers_.willEnterForeground) observers_.willEnterForeground();
  }
  if (!active_ && active) {
    active_ = true;
    if (observers_.didBecomeActive) observers_.didBecomeActive();
  }
}

WindowLifecycle::WindowLifecycle(GtkWindow* window, LifecycleObservers observers)
    : states_(std::move(observers)) {
  // GObject sets window_ to null when the window goes away, which facts and refresh test for.
  g_set_weak_pointer(&window_, window);
  active_ = SignalConnection(window, g_signal_connect(window, "notify::is-active", G_CALLBACK(onChanged), this));
  visible_ = SignalConnection(window, g_signal_connect(window, "notify::visible", G_CALLBACK(onChanged), this));
  realize_ = SignalConnection(window, g_signal_connect(window, "realize", G_CALLBACK(onRealized), this));
  // A window realised earlier will not emit "realize" now, so its surface is watched at once.
  if (gtk_widget_get_realized(GTK_WIDGET(window))) watchSurface();
  // If the window is already showing, observers can be called from here, before the constructor
  // returns.
  refresh();
}

// Unregisters the address of window_; otherwise a window outliving this object would later write
// null into freed memory.
WindowLifecycle::~WindowLifecycle() { g_clear_weak_pointer(&window_); }

WindowFacts WindowLifecycle::facts() const {
  if (!window_) return {};
  WindowFacts facts;
  facts.focused = gtk_window_is_active(window_);
  facts.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  // Before the window is realised there is no surface, and minimized keeps its default of false.
  if (surface && GDK_IS_TOPLEVEL(surface)) {
    facts.minimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  }
  return facts;
}

void WindowLifecycle::onChanged(GObject*, GParamSpec*, gpointer data) { static_cast<WindowLifecycle*>(data)->refresh(); }

void WindowLifecycle::onRealized(GtkWidget*, gpointer data) {
  auto* self = static_cast<WindowLifecycle*>(data);
  self->watchSurface();
  self->refresh();
}

void WindowLifecycle::watchSurface() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (!surface) return;
  // Realising again can bring a new surface, so the stored connection is replaced by one to the
  // current surface.
  surfaceState_ = SignalConnection(surface, g_signal_connect(surface, "notify::state", G_CALLBACK(onChanged), this));
}

void WindowLifecycle::refresh() {
  if (window_) states_.update(facts());
}

}  // namespace tirn::platform
