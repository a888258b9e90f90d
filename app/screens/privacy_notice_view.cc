/*
 * Builds the whole sheet in the constructor as one vertical stack, from the badge down to the
 * acknowledgement, and wraps it in a scroller at the end. The texts of the cards, the rows and the
 * cache button come from the model, and clicks go out through the callbacks in actions_, each of
 * which may be left empty. Only the cache button changes afterwards. The click handlers capture
 * `this`, so the sheet has to exist for as long as its buttons can be clicked.
 */
#include "app/screens/privacy_notice_view.h"

#include "app/screens/privacy_notice_model.h"
#include "app/screens/ui_helpers.h"

namespace tirn::screens {

TavixPrivacyNoticeSheet::TavixPrivacyNoticeSheet(const std::vector<Notice>& notices, PrivacyNoticeActions actions)
    : actions_(std::move(actions)) {
  GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  // The four setters share one signature, so a loop can give each side the same 16.
  for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
                      gtk_widget_set_margin_end})
    margin(stack, 16);

  GtkWidget* badge = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), {"privacy-badge"});
  gtk_widget_set_halign(badge, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(badge, 8);
  GtkWidget* bell = makeSymbol("bell.badge.fill", 32);
  // Lets the bell take the badge's full height. GTK passes a child's expand flag up to a parent
  // that has not set its own, which is why the badge is given an explicit FALSE below.
  gtk_widget_set_vexpand(bell, TRUE);
  gtk_box_append(GTK_BOX(badge), bell);
  gtk_widget_set_vexpand(badge, FALSE);  // a 72-point circle, however much room the sheet has
  gtk_box_append(GTK_BOX(stack), badge);
  gtk_box_append(GTK_BOX(stack), makeLabel(tr("TAVIX Notices & Shield"), {"sheet-title3", "sheet-bold", "sheet-white"},
                                           {.xalign = 0.5f, .centreLines = true}));

  std::vector<NoticeCard> cards = noticeCards(notices);
  // Without notices the list is left out altogether; an empty box would still add one more
  // 14-point gap to the stack.
  if (!cards.empty()) {
    GtkWidget* list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_widget_set_margin_start(list, 16);
    gtk_widget_set_margin_end(list, 16);
    for (const NoticeCard& notice : cards) {
      GtkWidget* card = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 6), {"notice-card"});
      // The card carries the notice's id as its widget name, which tells it apart from its
      // neighbours; the link buttons all share one name.
      gtk_widget_set_name(card, notice.id.c_str());
      gtk_box_append(GTK_BOX(card), makeLabel(notice.title, {"sheet-subheadline", "sheet-bold", "sheet-white"}));
      gtk_box_append(GTK_BOX(card), makeLabel(notice.message, {"sheet-caption", "notice-message"}));
      // An engaged label means that the notice has a link address, so linkUrl is not empty inside
      // this branch.
      if (notice.linkLabel) {
        GtkWidget* link = addClasses(gtk_button_new_with_label(notice.linkLabel->c_str()),
                                     {"notice-link", "sheet-caption", "sheet-bold"});
        gtk_widget_set_halign(link, GTK_ALIGN_START);
        gtk_widget_set_margin_top(link, 2);
        setAccessibleName(link, *notice.linkLabel);
        // The handler needs its own copy of the address, because `cards` is gone once the
        // constructor returns.
        std::string url = notice.linkUrl;
        onClicked(link, [this, url] {
          if (actions_.onOpenLink) actions_.onOpenLink(url);
        });
        gtk_widget_set_name(link, "privacy-notice-link");
        gtk_box_append(GTK_BOX(card), link);
      }
      gtk_box_append(GTK_BOX(list), card);
    }
    gtk_box_append(GTK_BOX(stack), list);
  }

  GtkWidget* privacy = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 12), {"sheet-card", "privacy-card"});
  for (const PrivacyRow& row : privacyRows()) {
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* symbol = makeSymbol(row.symbol, 22, {row.colourClass});
    // A common minimum width of 28 for symbols drawn at 22 lets the texts of all rows start at the
    // same edge; -1 leaves the height natural.
    gtk_widget_set_size_request(symbol, 28, -1);
    // Keeps the symbol beside the title when the body wraps over several lines.
    gtk_widget_set_valign(symbol, GTK_ALIGN_START);
    gtk_box_append(GTK_BOX(line), symbol);
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_widget_set_hexpand(texts, TRUE);
    gtk_box_append(GTK_BOX(texts), makeLabel(row.title, {"sheet-subheadline", "sheet-bold", "sheet-white"}));
    gtk_box_append(GTK_BOX(texts), makeLabel(row.body, {"sheet-caption", "sheet-gray"}));
    gtk_box_append(GTK_BOX(line), texts);
    gtk_box_append(GTK_BOX(privacy), line);
  }
  gtk_box_append(GTK_BOX(stack), privacy);

  // Kept as a member because the click handler rewrites it; the button itself only sees the
  // finished row.
  cacheLabel_ = makeLabel(cacheButtonText(false), {"sheet-subheadline", "sheet-semibold"}, {.xalign = 0.5f});
  GtkWidget* cacheLook =
      addClasses(makeCentredRow(makeSymbol("trash.slash.fill", 16), cacheLabel_, 8), {"privacy-cache"});
  // The handler reads cache_ through `this` when it is clicked, by which time the assignment has
  // been made. The visible text and the accessible name were set separately, so both have to
  // change for a screen reader to announce the new state.
  cache_ = makeButton(cacheLook, cacheButtonText(false), {"sheet-plain"}, [this] {
    if (actions_.onClearCache) actions_.onClearCache();
    cacheCleared_ = true;
    gtk_label_set_text(GTK_LABEL(cacheLabel_), cacheButtonText(true).c_str());
    setAccessibleName(cache_, cacheButtonText(true));
  });
  gtk_widget_set_name(cache_, "privacy-clear-cache");
  gtk_box_append(GTK_BOX(stack), cache_);

  GtkWidget* ackLook = addClasses(
      makeLabel(tr("Got It • Continue Safely"), {"sheet-headline", "sheet-bold", "sheet-white"}, {.xalign = 0.5f}),
      {"sheet-primary"});
  GtkWidget* acknowledge = makeButton(ackLook, tr("Got It • Continue Safely"), {"sheet-plain"}, [this] {
    if (actions_.onAcknowledge) actions_.onAcknowledge();
  });
  gtk_widget_set_name(acknowledge, "privacy-acknowledge");
  gtk_box_append(GTK_BOX(stack), acknowledge);

  // Wrapped last, so root_ is the scroller and widget() hands out the complete sheet.
  root_ = makeSheetScroll(stack);
}

}  // namespace tirn::screens
