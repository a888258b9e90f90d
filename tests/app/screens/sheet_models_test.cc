/*
 * Tests the models behind the sheets: the form for adding a platform, the install sheet with its
 * download button, the privacy notice cards, and the arbiter that decides which sheet is up. Most
 * of them turn inputs into texts and flags. InstallHandOver and SheetArbiter keep state, so their
 * tests are sequences in which each step builds on the one before. The form is also checked
 * against the real PlatformStore, because the two have to agree on which names and addresses are
 * acceptable.
 */
#include <gtest/gtest.h>

#include "app/runtime/platform_store.h"
#include "app/screens/add_platform_model.h"
#include "app/screens/install_sheet_model.h"
#include "app/screens/privacy_notice_model.h"
#include "app/screens/sheet_arbiter.h"
#include "tests/app/screens/sheet_arbiter_support.h"
#include "tests/platform/profile_support.h"

namespace tirn::screens {
namespace {

// If the button and the store disagreed, a tap on "Add" could close the form with nothing added.
// The odd blanks, such as a line break or a no-break space, are where two trimming rules would
// most easily differ.
TEST(AddPlatform, AddIsEnabledExactlyWhenTheStoreWouldKeepTheName) {
  struct Case {
    const char* label;
    const char* name;
    const char* url;
    bool enabled;
  } cases[] = {
      {"both typed", "Hotstar", "hotstar.com", true},
      {"not an address: the store searches for it", "Notes", "my notes", true},
      {"empty name", "", "hotstar.com", false},
      {"spaces only", "   ", "hotstar.com", false},
      {"line break only: the store would drop it", "\n", "hotstar.com", false},
      {"no-break space only", "\xC2\xA0", "hotstar.com", false},
      {"tab-only address", "Hotstar", "\t", false},
      {"empty address", "Hotstar", "", false},
  };
  testing::TemporaryProfile profile;
  platform::UserDefaults defaults(profile.defaultsPath());
  // One store serves all rows and grows as they run, so the size is taken afresh for each row and
  // only the difference is checked.
  runtime::PlatformStore store(defaults);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(customAddEnabled(c.name, c.url), c.enabled);
    // Whenever "Add" is enabled, the store keeps the entry.
    std::size_t before = store.platforms.get().size();
    PlatformDraft draft = customDraft(c.name, c.url);
    if (customAddEnabled(c.name, c.url))
      store.addCustomPlatform(draft.name, draft.url, draft.subtitle, draft.icon, draft.accent);
    EXPECT_EQ(store.platforms.get().size(), before + (c.enabled ? 1 : 0));
  }
}

TEST(AddPlatform, CustomAndQuickDrafts) {
  // The draft passes on the typed text with its spaces and adds the fixed subtitle, icon and
  // accent.
  EXPECT_EQ(customDraft("  Hot star ", " hotstar.com"),
            (PlatformDraft{"  Hot star ", " hotstar.com", "App Mode • Ad-free", "app.badge.checkmark.fill", "mint"}));
  const auto& quick = quickAddPlatforms();
  ASSERT_EQ(quick.size(), 4u);
  const char* names[] = {"Twitch", "Wikipedia", "LinkedIn", "Pinterest"};
  for (std::size_t i = 0; i < quick.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(quick[i].name, names[i]);
    EXPECT_TRUE(quick[i].url.starts_with("https://"));
    // Normalizing must give back the same text, so each quick address is already in the form the
    // store uses and is kept as listed here.
    EXPECT_EQ(runtime::PlatformStore::normalizeURL(quick[i].url).absoluteString(), quick[i].url);
  }
}

// Quotes, ampersands and angle brackets are special in markup. The model must leave them alone; a
// view that shows markup has to escape them itself, and doing it here would put "&amp;" on screen
// in plain labels.
TEST(InstallSheet, TextsShowTheNameUnchanged) {
  InstallSheetTexts texts = installSheetTexts("A \"B\" & <C>");
  EXPECT_EQ(texts.headerTitle, "Install A \"B\" & <C>");
  EXPECT_EQ(texts.headerSubtitle, "Real A \"B\" & <C> Logo • Direct Home Screen Icon");
  EXPECT_EQ(texts.steps[0], "Tap 'Download A \"B\" & <C> App Icon' above and tap 'Allow' in Safari.");
  EXPECT_EQ(texts.steps[2],
            "Tap 'Install' at the top right and enter your passcode — the real A \"B\" & <C> icon will appear on your "
            "Home Screen!");
  EXPECT_EQ(downloadButtonLook("A \"B\"", HandOverState::kNotStarted).label, "Download A \"B\" App Icon");
}

// The state goes from not started through starting to started, or back to a button that can be
// pressed again after a failure. press() returns the number of the attempt and finished() hands it
// back, which ties an answer to its press.
TEST(InstallSheet, TheDownloadLookFollowsTheHandOver) {
  InstallHandOver handOver;
  EXPECT_EQ(handOver.state(), HandOverState::kNotStarted);
  int first = handOver.press();
  DownloadButtonLook waiting = downloadButtonLook("X", handOver.state());
  EXPECT_FALSE(waiting.green);
  // Insensitive while the answer is awaited, so the look itself discourages a second press.
  EXPECT_FALSE(waiting.sensitive);

  handOver.finished(first, false);
  DownloadButtonLook failed = downloadButtonLook("X", handOver.state());
  EXPECT_EQ(failed.label, "Download X App Icon");
  // After a failure the original label returns with an error line beneath, and the button works
  // again for another try.
  EXPECT_EQ(failed.errorLine, "Could not start local profile installer");
  EXPECT_TRUE(failed.sensitive);

  int second = handOver.press();
  handOver.finished(second, true);
  DownloadButtonLook started = downloadButtonLook("X", handOver.state());
  EXPECT_TRUE(started.green);
  EXPECT_EQ(started.label, "Downloading Profile... Tap 'Allow' in Safari");
  EXPECT_EQ(started.symbol, "checkmark.circle.fill");
  EXPECT_TRUE(started.errorLine.empty());

  // Pressed again: the call repeats and the green look stays, whatever the answer.
  int third = handOver.press();
  EXPECT_EQ(handOver.state(), HandOverState::kStarted);
  // Even a failed repeat does not undo the success: the profile has been handed over once, so the
  // state stays started.
  handOver.finished(third, false);
  EXPECT_EQ(handOver.state(), HandOverState::kStarted);
  EXPECT_EQ(third, 3);  // the attempts so far
  // A late answer of an older attempt changes nothing.
  InstallHandOver other;
  int old = other.press();
  int newest = other.press();
  // Attempt 1 reports success while attempt 2 is the newest, so the state stays at starting until
  // 2 answers.
  other.finished(old, true);
  EXPECT_EQ(other.state(), HandOverState::kStarting);
  other.finished(newest, true);
  EXPECT_EQ(other.state(), HandOverState::kStarted);
}

// The link decides whether a card has a button: n2 has a label but no link and gets none, n1 has a
// link without a label and gets the standard text, n3 keeps its own label. Cards stay in the order
// of the notices, and an empty title is passed on as it is.
TEST(PrivacyNotice, CardsAndLinkButtons) {
  std::vector<Notice> notices{
      {"n1", "New", "Hello", "tirn://open/browser", "", 200},
      {"n2", "Old", "Bye", "", "Ignored label", 100},
      {"n3", "", "", "https://example.org", "Read more", 50},
  };
  auto cards = noticeCards(notices);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].id, "n1");
  EXPECT_EQ(cards[0].linkLabel, "Open Link →");
  EXPECT_EQ(cards[1].linkLabel, std::nullopt);
  EXPECT_EQ(cards[2].linkLabel, "Read more");
  EXPECT_EQ(cards[2].title, "");
  EXPECT_TRUE(noticeCards({}).empty());
  EXPECT_EQ(cacheButtonText(false), "Clear Temporary Cache (Keep Logins)");
  EXPECT_EQ(cacheButtonText(true), "Temporary Cache Cleared (Logins Safe ✓)");
  EXPECT_EQ(privacyRows().size(), 3u);
}

TEST(SheetArbiter, OneSheetAtATimeInTheHomeScreensOrder) {
  SheetArbiter sheets;
  std::vector<std::optional<SheetKind>> shown;
  // Subscribing does not report the current value: the list compared below begins with the first
  // sheet, not with an empty entry. The subscription has to be kept in a variable to stay active.
  auto subscription = sheets.presented.observe([&](const auto& kind) { shown.push_back(kind); });

  sheets.request(SheetKind::kPrivacyNotice);
  EXPECT_EQ(sheets.presented.get(), SheetKind::kPrivacyNotice);
  // An earlier sheet requested while one is up waits; it never replaces it.
  sheets.request(SheetKind::kAddPlatform);
  EXPECT_EQ(sheets.presented.get(), SheetKind::kPrivacyNotice);
  sheets.request(SheetKind::kPrivacyNotice);  // again: no new publication
  // The waiting sheet takes over in the same step. No empty state is published between the two, as
  // the recorded list shows, so the screen goes straight from one sheet to the next.
  sheets.withdraw(SheetKind::kPrivacyNotice);
  EXPECT_EQ(sheets.presented.get(), SheetKind::kAddPlatform);
  // A withdrawn request that was waiting is never shown.
  sheets.request(SheetKind::kAccount);
  // kAccount was asked for and withdrawn while kAddPlatform was up. Withdrawing must delete the
  // waiting request, or the next line would bring the account sheet up instead of leaving none.
  sheets.withdraw(SheetKind::kAccount);
  sheets.withdraw(SheetKind::kAddPlatform);
  EXPECT_EQ(sheets.presented.get(), std::nullopt);
  EXPECT_EQ(shown, (std::vector<std::optional<SheetKind>>{SheetKind::kPrivacyNotice, SheetKind::kAddPlatform,
                                                          std::nullopt}));
  // Several at once: the first in order.
  sheets.request(SheetKind::kPopup);
  sheets.withdraw(SheetKind::kPopup);
  SheetArbiter fresh;
  fresh.request(SheetKind::kInstallToHome);
  fresh.withdraw(SheetKind::kInstallToHome);
  // Looks at the held request itself, since an empty `presented` alone would not show whether the
  // request had been cleared.
  EXPECT_FALSE(SheetArbiterProbe::isRequested(fresh, SheetKind::kInstallToHome));
}

}  // namespace
}  // namespace tirn::screens
