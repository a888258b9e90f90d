/*
 * Checks which server screen covers the app and what the maintenance screen says. serverScreen
 * decides from the records, the running build and a dismissed build, all passed in.
 * ServerOverlayModel adds the memory of the dismissed build, so its test calls it in sequence.
 * Maintenance wins over an update, and a dismissal affects the update alone.
 */
#include <gtest/gtest.h>

#include "app/screens/maintenance_model.h"
#include "app/screens/server_overlay_model.h"

namespace tirn::screens {
namespace {

// Fills in only the two fields the decision is tested on; notices and texts keep their defaults.
ServerRecords records(bool maintenance, std::int64_t build) {
  ServerRecords r;
  r.maintenance.enabled = maintenance;
  r.appUpdate.iosBuild = build;
  return r;
}

// An update needs a build strictly above the running one: with 7 running, 7 shows nothing and 8
// does. A dismissal of 8 silences 8 but not 9. The last row has build 0 against -1, so 0 must be
// compared like any other number and not taken as "no build advertised".
TEST(ServerOverlay, MaintenanceOverUpdateAndStrictlyNewerBuilds) {
  struct Case {
    const char* label;
    ServerRecords records;
    std::int64_t running;
    std::optional<std::int64_t> dismissed;
    ServerScreen expected;
  } cases[] = {
      {"maintenance and a newer build: maintenance", records(true, 9), 7, std::nullopt, ServerScreen::kMaintenance},
      {"maintenance switched off: the update", records(false, 9), 7, std::nullopt, ServerScreen::kUpdate},
      {"equal build: nothing", records(false, 7), 7, std::nullopt, ServerScreen::kNone},
      {"older build: nothing", records(false, 6), 7, std::nullopt, ServerScreen::kNone},
      {"one higher: the update", records(false, 8), 7, std::nullopt, ServerScreen::kUpdate},
      {"that build dismissed", records(false, 8), 7, 8, ServerScreen::kNone},
      {"a higher build than the dismissed one", records(false, 9), 7, 8, ServerScreen::kUpdate},
      {"maintenance also after a dismissal", records(true, 8), 7, 8, ServerScreen::kMaintenance},
      {"build 0 advertised to a negative running build", records(false, 0), -1, std::nullopt, ServerScreen::kUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(serverScreen(c.records, c.running, c.dismissed), c.expected);
  }
}

TEST(ServerOverlay, LaterPutsOffTheBuildAdvertisedAtThatMoment) {
  ServerOverlayModel overlay;
  EXPECT_EQ(overlay.screen(records(false, 8), 7), ServerScreen::kUpdate);
  // What is stored is the advertised build, 8, and not a plain "dismissed" flag. That is why 10
  // brings the screen back two lines further on.
  overlay.dismissUpdate(records(false, 8));
  EXPECT_EQ(overlay.screen(records(false, 8), 7), ServerScreen::kNone);
  EXPECT_EQ(overlay.screen(records(false, 10), 7), ServerScreen::kUpdate);
  // A newly made model knows of no dismissal, so the same records show the update again.
  EXPECT_EQ(ServerOverlayModel().screen(records(false, 8), 7), ServerScreen::kUpdate);  // a new run
}

// The title and the message are replaced independently, and only when empty. A single space counts
// as a text and is shown as written, so nothing is trimmed here.
TEST(Maintenance, FixedTextsForEmptyOnes) {
  struct Case {
    const char* label;
    Maintenance record;
    const char* title;
    const char* message;
  } cases[] = {
      {"both empty", {true, "", ""}, "Scheduled Maintenance", "TAVIX is upgrading servers right now. Back shortly!"},
      {"own texts", {true, "Upgrade", "Back at 10."}, "Upgrade", "Back at 10."},
      {"title only", {true, "Upgrade", ""}, "Upgrade", "TAVIX is upgrading servers right now. Back shortly!"},
      {"spaces are a text", {true, " ", ""}, " ", "TAVIX is upgrading servers right now. Back shortly!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MaintenanceTexts texts = maintenanceTexts(c.record);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.message, c.message);
  }
}

}  // namespace
}  // namespace tirn::screens
