/*
 * Checks how an announced update and a server address become what the update popup shows: its
 * texts, an install link, a package address and the choice to postpone. A local helper builds the
 * AppUpdate, updatePopupContent turns it into a plain value, and the tests compare that value's
 * fields, so no window, network or shared state is involved. The fields depend on one another: the
 * package address can be derived from the server address, and whether "Later" is shown follows
 * from the forced flag together with the addresses that survived.
 */
#include "app/screens/update_popup_model.h"

#include <gtest/gtest.h>

namespace tirn::screens {
namespace {

constexpr const char kServer[] = "https://updates.example.org";

// Build 12 and version 2.4 are fixed so that the tests can spell out the expected texts. Release
// notes stay unset, which is what brings up the stock notes sentence in the first test. An empty
// ota or ipa means that the update names no such address.
AppUpdate update(bool forced, std::string ota = "", std::string ipa = "") {
  AppUpdate u;
  u.iosBuild = 12;
  u.iosVersion = "2.4";
  u.forceUpdate = forced;
  u.iosOtaUrl = std::move(ota);
  u.iosIpaUrl = std::move(ipa);
  return u;
}

TEST(UpdatePopup, TextsOfAnOptionalAndAForcedUpdate) {
  UpdatePopupContent optional = updatePopupContent(update(false), kServer);
  EXPECT_EQ(optional.title, "TAVIX Update v2.4");
  EXPECT_EQ(optional.buildLine, "New Version Available (Build 12)");
  EXPECT_EQ(optional.notes, "New features, faster streaming & ad-shield improvements ready.");
  EXPECT_TRUE(optional.showLater);

  AppUpdate forced = update(true);
  forced.releaseNotes = "Fixes.\nMore fixes.";
  UpdatePopupContent required = updatePopupContent(forced, kServer);
  EXPECT_EQ(required.buildLine, "Required Update • Build 12");
  EXPECT_EQ(required.notes, "Fixes.\nMore fixes.");
  EXPECT_FALSE(required.showLater);  // the package on the server is a way on
  ASSERT_TRUE(required.packageAddress);
  EXPECT_EQ(*required.packageAddress, "https://updates.example.org/TirnApp.ipa");
}

TEST(UpdatePopup, ButtonsOpenOnlyHttpsAddresses) {
  // The expected values are optionals because a rejected address is absent from the content, not
  // an empty string.
  struct Case {
    const char* label;
    std::string ota, ipa, server;
    std::optional<std::string> otaShown, packageShown;
  } cases[] = {
      {"https link with the manifest percent-encoded",
       "https://updates.example.org/install?manifest=https%3A%2F%2Fupdates.example.org%2Fm.plist", "", kServer,
       "https://updates.example.org/install?manifest=https%3A%2F%2Fupdates.example.org%2Fm.plist",
       "https://updates.example.org/TirnApp.ipa"},
      {"another scheme's link carrying an https manifest is not opened",
       "itms-services://?action=download-manifest&url=https%3A%2F%2Fx.example%2Fm.plist", "", kServer, std::nullopt,
       "https://updates.example.org/TirnApp.ipa"},
      {"no https marker, though it parses", "https-less://updates.example.org/x", "", kServer, std::nullopt,
       "https://updates.example.org/TirnApp.ipa"},
      {"http link holding the marker in its query", "http://evil.example/?u=https://x", "", kServer, std::nullopt,
       "https://updates.example.org/TirnApp.ipa"},
      {"does not parse", "https://bad host/", "", kServer, std::nullopt, "https://updates.example.org/TirnApp.ipa"},
      {"own package address", "", "https://cdn.example.org/Tirn.ipa", kServer, std::nullopt,
       "https://cdn.example.org/Tirn.ipa"},
      {"package over plain http is not opened", "", "http://cdn.example.org/Tirn.ipa", kServer, std::nullopt,
       std::nullopt},
      {"server over plain http", "", "", "http://updates.example.org", std::nullopt, std::nullopt},
      {"package address that does not parse", "", "not a url", kServer, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    UpdatePopupContent content = updatePopupContent(update(false, c.ota, c.ipa), c.server);
    // Both addresses are compared in every row, since they are judged separately: a refused
    // install link still leaves the package derived from the server. A package address that is
    // given but refused yields nothing, even though kServer alone would have produced TirnApp.ipa.
    EXPECT_EQ(content.otaAddress, c.otaShown);
    EXPECT_EQ(content.packageAddress, c.packageShown);
  }
}

TEST(UpdatePopup, AForcedUpdateWithNothingToOpenStillOffersLater) {
  // The ftp link and the plain http package are both refused, and naming a package also rules out
  // the fallback to kServer. Without "Later" the user would face a popup with no way on.
  UpdatePopupContent content = updatePopupContent(update(true, "ftp://x", "http://cdn.example.org/Tirn.ipa"), kServer);
  EXPECT_FALSE(content.otaAddress);
  EXPECT_FALSE(content.packageAddress);
  EXPECT_TRUE(content.showLater);
  // With a way to update, a forced update has no "Later".
  EXPECT_FALSE(updatePopupContent(update(true, "https://updates.example.org/ota?m=https%3A"), "").showLater);
}

}  // namespace
}  // namespace tirn::screens
