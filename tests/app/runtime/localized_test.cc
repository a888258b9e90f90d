// Looking up fixed interface texts: values put into looked-up formats, and
// a catalog of another language read from where the text domain is bound.
#include "app/runtime/localized.h"

#include <gtest/gtest.h>

#include "app/runtime/page_panels.h"
#include "tests/app/runtime/translated_texts_support.h"

namespace tirn {
namespace {

TEST(LocalizedTest, FillPutsTheValuesIntoTheirPlaces) {
  struct Case {
    const char* format;
    std::initializer_list<std::string_view> values;
    std::string expected;
  };
  const Case cases[] = {
      {"Install %s", {"Twitch"}, "Install Twitch"},
      {"%s einbauen", {"Twitch"}, "Twitch einbauen"},
      {"Build %lld and %d", {"42", "7"}, "Build 42 and 7"},
      // A translation may reorder the values.
      {"%2$s / %1$s", {"a", "b"}, "b / a"},
      {"%1$s, %1$s", {"echo"}, "echo, echo"},
      {"100%% sure: %s", {"yes"}, "100% sure: yes"},
      // A '%' that starts no directive stays.
      {"100% Private", {}, "100% Private"},
      {"ends with %", {"x"}, "ends with %"},
      {"%x and %0$s", {"v"}, "%x and %0$s"},
      // Only the given values are read: what is missing is empty.
      {"%s and %s", {"one"}, "one and "},
      {"%9$s", {"a"}, ""},
      // A value is put in as it is, never read as a format.
      {"Opening %s...", {"%s %1$s %%"}, "Opening %s %1$s %%..."},
      {"Opening %s...", {""}, "Opening ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(i18n::fill(c.format, c.values), c.expected);
  }
}

TEST(LocalizedTest, TextsComeFromTheBoundCatalogAndFallBackToTheirKeys) {
  {
    testing::TranslatedTexts xx;
    EXPECT_STREQ(tr("Close"), "Zu");
    EXPECT_EQ(trFormat("Install %s", {"Tw\"it & <ch>"}), "Tw\"it & <ch> einbauen");
    EXPECT_EQ(trFormat("Required Update • Build %lld", {"12"}), "Pflicht: Bau 12");
    // A text the catalog does not hold is shown as its key.
    EXPECT_STREQ(tr("Later"), "Later");
    // The page panels' texts, with the page's host put in.
    platform::AlertSpec permission = runtime::mediaPermissionSpec("https://cam.example.org/call", {.camera = true});
    EXPECT_EQ(permission.heading, "Darf cam.example.org die Kamera nehmen?");
    ASSERT_EQ(permission.buttons.size(), 2u);
    EXPECT_EQ(permission.buttons[0].label, "Don't Allow");
  }
  // Back to the former binding: the keys again.
  EXPECT_STREQ(tr("Close"), "Close");
  EXPECT_EQ(trFormat("Install %s", {"Twitch"}), "Install Twitch");
}

}  // namespace
}  // namespace tirn
