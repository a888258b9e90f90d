/*
 * Prepares the privacy notice sheet's content as plain data for the view: cards in the order of
 * the notices, a fixed table of statements, and the cache button's two wordings.
 */
#include "app/screens/privacy_notice_model.h"

#include "app/runtime/localized.h"

namespace tirn::screens {

std::vector<NoticeCard> noticeCards(const std::vector<Notice>& notices) {
  std::vector<NoticeCard> cards;
  cards.reserve(notices.size());
  for (const Notice& notice : notices) {
    NoticeCard card{notice.id, notice.title, notice.message, std::nullopt, notice.linkUrl};
    // The address decides: without one the label stays nullopt, even if the notice brings a label,
    // and the view leaves the button out. With an address but no label, the fixed text stands in.
    if (!notice.linkUrl.empty()) card.linkLabel = notice.linkLabel.empty() ? "Open Link →" : notice.linkLabel;
    cards.push_back(std::move(card));
  }
  return cards;
}

const std::vector<PrivacyRow>& privacyRows() {
  // Built on the first call and kept for the rest of the run, so callers may hold on to the
  // returned reference.
  static const std::vector<PrivacyRow> rows{
      {"eye.slash.fill", "sheet-system-purple", "Zero Search & Browsing History",
       "Nothing you search or open in this app is ever saved to a search history or URL log."},
      {"checkmark.shield.fill", "sheet-system-green", "Sorrelite Privacy Guarantee",
       "Zero privacy or data-leak risk. Your logins, passwords, and activity are never uploaded to any third-party "
       "server."},
      {"bolt.shield.fill", "sheet-system-cyan", "Harlo-Style Tracker & Ad Shield",
       "Tracking pixels, analytics scripts, and hidden ad redirects are blocked directly on your device."},
  };
  return rows;
}

std::string cacheButtonText(bool cacheCleared) {
  return cacheCleared ? tr("Temporary Cache Cleared (Logins Safe ✓)") : tr("Clear Temporary Cache (Keep Logins)");
}

}  // namespace tirn::screens
