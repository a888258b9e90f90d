/*
 * Checks how facts about a window (focused, visible, minimised) turn into lifecycle events. The
 * observers from recordInto() append each event's name to a list, so both the events and their
 * order can be compared. The table test feeds LifecycleStates directly and needs no window; the
 * second test lets WindowLifecycle watch a real GTK window through showing, hiding and
 * destruction.
 */
#include "platform/app_lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/main_loop_support.h"
#include "tests/platform/web_view_support.h"

namespace tirn::platform {
namespace {

using Events = std::vector<std::string>;

// The callbacks hold a reference to events, so the list must outlive whatever takes these
// observers.
LifecycleObservers recordInto(Events& events) {
  return {.willResignActive = [&events] { events.push_back("willResignActive"); },
          .didEnterBackground = [&events] { events.push_back("didEnterBackground"); },
          .willEnterForeground = [&events] { events.push_back("willEnterForeground"); },
          .didBecomeActive = [&events] { events.push_back("didBecomeActive"); }};
}

constexpr WindowFacts kHidden{.focused = false, .visible = false, .minimized = false};
constexpr WindowFacts kShown{.focused = false, .visible = true, .minimized = false};
constexpr WindowFacts kFocused{.focused = true, .visible = true, .minimized = false};
constexpr WindowFacts kMinimized{.focused = false, .visible = true, .minimized = true};

// A window counts as in the foreground when visible and not minimised, and as active when it is
// also focused. Only changes are reported: leaving gives up active first, then the foreground, and
// coming back runs the other way round. The first showing is no willEnterForeground, since that
// needs a didEnterBackground before it: kShown, kHidden, kShown gives didEnterBackground,
// willEnterForeground.
TEST(LifecycleStatesTest, WindowFactsBecomeTransitions) {
  const struct {
    const char* label;
    std::vector<WindowFacts> facts;
    Events events;
  } cases[] = {
      {"never shown", {kHidden, kHidden}, {}},
      {"shown without the focus", {kHidden, kShown}, {}},
      {"shown and focused", {kShown, kFocused}, {"didBecomeActive"}},
      {"the focus goes to another window", {kFocused, kShown}, {"didBecomeActive", "willResignActive"}},
      {"the focus comes back", {kFocused, kShown, kFocused}, {"didBecomeActive", "willResignActive", "didBecomeActive"}},
      {"minimised while focused",
       {kFocused, {.focused = true, .visible = true, .minimized = true}},
       {"didBecomeActive", "willResignActive", "didEnterBackground"}},
      {"minimised, then restored and focused",
       {kFocused, kMinimized, kFocused},
       {"didBecomeActive", "willResignActive", "didEnterBackground", "willEnterForeground", "didBecomeActive"}},
      {"hidden while focused", {kFocused, kHidden}, {"didBecomeActive", "willResignActive", "didEnterBackground"}},
      {"hidden and minimised count once", {kShown, kMinimized, {.visible = false, .minimized = true}, kHidden},
       {"didEnterBackground"}},
      {"shown again without the focus", {kShown, kHidden, kShown}, {"didEnterBackground", "willEnterForeground"}},
      {"the same facts again", {kFocused, kFocused, kFocused}, {"didBecomeActive"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Events events;
    LifecycleStates states(recordInto(events));
    for (const WindowFacts& facts : c.facts) states.update(facts);
    EXPECT_EQ(events, c.events);
  }
}

// The visibility of a real window; focus and minimising depend on a window
// manager, which the test display does not have.
TEST(WindowLifecycleTest, HidingAndShowingTheWindow) {
  ASSERT_TRUE(testing::ensureDisplayTestEnvironment());
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  Events events;
  auto lifecycle = std::make_unique<WindowLifecycle>(window, recordInto(events));
  testing::drainMainContext();
  EXPECT_TRUE(events.empty()) << "a window not shown yet is in neither state";

  gtk_window_present(window);
  ASSERT_TRUE(testing::runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
  EXPECT_TRUE(lifecycle->facts().visible);
  EXPECT_FALSE(lifecycle->facts().minimized);
  // Presenting may or may not bring focus events, depending on the window manager, so only
  // didEnterBackground, which must not occur here, is kept for the check.
  events.erase(std::remove_if(events.begin(), events.end(),
                              [](const std::string& event) { return event != "didEnterBackground"; }),
               events.end());
  EXPECT_TRUE(events.empty());

  events.clear();
  // The main loop does not run between this call and the check, so the event has to arrive during
  // the call itself.
  gtk_widget_set_visible(GTK_WIDGET(window), FALSE);
  EXPECT_NE(std::find(events.begin(), events.end(), "didEnterBackground"), events.end());
  events.clear();
  gtk_widget_set_visible(GTK_WIDGET(window), TRUE);
  EXPECT_EQ(std::find(events.begin(), events.end(), "didEnterBackground"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "willEnterForeground"), events.end());

  // A destroyed window ends the reports; the object may go later.
  gtk_window_destroy(window);
  testing::drainMainContext();
  // Destroying the window may itself report events; clearing them here leaves the last check to
  // the lifecycle object's own end.
  events.clear();
  EXPECT_EQ(lifecycle->facts(), WindowFacts{});
  lifecycle.reset();
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tirn::platform
