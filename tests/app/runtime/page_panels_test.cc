/*
 * Builds alert specs for script dialogs and media permission requests from a page address, and
 * compares their texts, buttons and text field with fixed expectations. A second test maps load
 * progress to the fill of a progress bar. Neither test needs a window or a loaded page, since the
 * functions take values and return values.
 */
#include "app/runtime/page_panels.h"

#include <gtest/gtest.h>

#include "app/runtime/web_load_progress_bar.h"

namespace tirn::runtime {
namespace {

TEST(PagePanelsTest, PanelsNameThePagesHost) {
  platform::AlertSpec alert = scriptPanelSpec(ScriptPanelKind::kAlert, "https://www.example.com/a", "Hello");
  EXPECT_EQ(alert.heading, "www.example.com");
  EXPECT_EQ(alert.body, "Hello");
  ASSERT_EQ(alert.buttons.size(), 1u);
  EXPECT_EQ(alert.buttons[0].label, "OK");
  EXPECT_FALSE(alert.textField);

  platform::AlertSpec confirm = scriptPanelSpec(ScriptPanelKind::kConfirm, "https://bank.example/", "Sure?");
  ASSERT_EQ(confirm.buttons.size(), 2u);
  EXPECT_EQ(confirm.buttons[0].label, "Cancel");
  EXPECT_EQ(confirm.buttons[0].role, platform::AlertButton::Role::kCancel);
  EXPECT_EQ(confirm.buttons[1].label, "OK");

  platform::AlertSpec prompt = scriptPanelSpec(ScriptPanelKind::kPrompt, "data:text/html,x", "Name?", "Ann");
  // A data: address has no host to show, so the heading falls back to this fixed text.
  EXPECT_EQ(prompt.heading, "This page");
  EXPECT_EQ(prompt.textField, std::string("Ann"));

  platform::AlertSpec media = mediaPermissionSpec("https://meet.example/room", {.camera = true, .microphone = true});
  EXPECT_EQ(media.heading, "Allow meet.example to use your camera and microphone?");
  EXPECT_EQ(mediaPermissionSpec("https://a.example/", {.microphone = true}).heading,
            "Allow a.example to use your microphone?");
  ASSERT_EQ(media.buttons.size(), 2u);
  EXPECT_EQ(media.buttons[0].id, kPermissionDeny);
  EXPECT_EQ(media.buttons[0].role, platform::AlertButton::Role::kCancel);
}

TEST(WebLoadProgressBarTest, FillsBetweenTheBoundsWithAMinimum) {
  struct Case {
    double progress;
    std::optional<double> fill;
  };
  // Both limits are bracketed: 0.01 and 0.99 give no fill, while 0.02 and 0.98 do. 0.02 is raised
  // to the minimum of 0.08, and 0.5 passes through unchanged.
  const Case cases[] = {{0.0, std::nullopt}, {0.01, std::nullopt}, {0.02, 0.08}, {0.5, 0.5},
                        {0.98, 0.98},        {0.99, std::nullopt}, {1.0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    EXPECT_EQ(progressBarFill(c.progress), c.fill);
  }
}

}  // namespace
}  // namespace tirn::runtime
