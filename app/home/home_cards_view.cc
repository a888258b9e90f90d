/*
 * Builds a column of four cards once and afterwards changes only their contents. The constructor
 * creates the widgets, subscribes to the model and then runs update(), which reads accounts,
 * shield and update state through the model and rewrites texts, colours and the switch. Taps
 * travel the other way: the handlers call the model and leave the widgets alone, apart from a
 * resynchronisation of the DNS switch one loop turn later. showShieldState() serves both
 * directions, with updating_ marking the changes that the view makes itself.
 */
#include "app/home/home_cards_view.h"

#include "app/home/app_build_info.h"
#include "app/home/home_cards.h"
#include "app/runtime/system_symbols.h"
#include "app/screens/ui_helpers.h"
#include "platform/main_queue.h"

namespace tirn::home {

using namespace screens;

namespace {

// labelOut, when not null, receives the text widget, so that update() can change the caption later
// without rebuilding the button. Buttons whose caption stays fixed pass null.
GtkWidget* capsuleButton(GtkWidget** labelOut, const std::string& text, Classes classes, std::function<void()> onClick) {
  GtkWidget* label = makeLabel(text, {"tirn-caption", "tirn-bold"}, {.wholeWords = true});
  // makeLabel() was asked for whole-word wrapping, so wrapping is switched off here to hold the
  // caption to one line. updateCard() turns it on again for its own three buttons.
  gtk_label_set_wrap(GTK_LABEL(label), FALSE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.5);
  if (labelOut) *labelOut = label;
  GtkWidget* button = makeButton(label, text, classes, std::move(onClick));
  addClasses(button, {"tirn-plain", "tirn-capsule"});
  // Without this the button would fill the height of its row and stretch beside a taller text
  // column.
  gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
  return button;
}

// Appends a card's icon and, beside it, its title over its detail, the
// column taking the room the card's control leaves.
void appendIconAndTexts(GtkWidget* row, GtkWidget* icon, int textSpacing, GtkWidget* title, GtkWidget* detail) {
  gtk_box_append(GTK_BOX(row), icon);
  GtkWidget* texts = makeBox(GTK_ORIENTATION_VERTICAL, textSpacing);
  gtk_widget_set_hexpand(texts, TRUE);
  gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
  gtk_box_append(GTK_BOX(texts), title);
  gtk_box_append(GTK_BOX(texts), detail);
  gtk_box_append(GTK_BOX(row), texts);
}

GtkWidget* card(const char* name, GtkOrientation orientation, int spacing) {
  GtkWidget* box = makeBox(orientation, spacing, {"tirn-card"});
  // Clips the children to the card's outline, including rounded corners when the style sets a
  // radius.
  gtk_widget_set_overflow(box, GTK_OVERFLOW_HIDDEN);
  gtk_widget_set_name(box, name);
  return box;
}

}  // namespace

GtkWidget* HomeCardsView::create(HomeModel& model) {
  // The constructor is private, so a view is made only here and is tied to its own root widget.
  // That keeps the view pointer held by the handlers valid while the widget lives. The model is
  // held by reference and must outlive the widget.
  auto view = std::unique_ptr<HomeCardsView>(new HomeCardsView(model));
  // Read before the move below, which leaves the local pointer null.
  GtkWidget* root = view->root_;
  keepWithWidget(root, std::move(view));
  return root;
}

HomeCardsView::HomeCardsView(HomeModel& model) : model_(model) {
  root_ = makeBox(GTK_ORIENTATION_VERTICAL, 18);
  gtk_box_append(GTK_BOX(root_), accountCard());
  gtk_box_append(GTK_BOX(root_), privacyCard());
  gtk_box_append(GTK_BOX(root_), dnsCard());
  gtk_box_append(GTK_BOX(root_), updateCard());
  // This comes after the four cards because update() writes to widgets they create, and those
  // fields hold no value before that. The direct call that follows gives the first contents
  // without waiting for a notification.
  subscription_ = model_.observe([this] { update(); });
  update();
}

GtkWidget* HomeCardsView::accountCard() {
  GtkWidget* box = card("tirn-account-card", GTK_ORIENTATION_HORIZONTAL, 12);
  // This symbol and the empty texts below are placeholders; the update() at the end of the
  // constructor replaces them.
  accountIcon_ = makeSymbol("person.crop.circle.badge.checkmark", 26);
  accountTitle_ = makeLabel("", {"tirn-headline", "tirn-white"}, {.wholeWords = true});
  accountDetail_ = makeLabel("", {"tirn-caption2"}, {.wholeWords = true});
  appendIconAndTexts(box, accountIcon_, 3, accountTitle_, accountDetail_);
  accountButton_ = capsuleButton(&accountButtonLabel_, "", {"wide"}, [this] { model_.accountCardTapped(); });
  // The capsule keeps its one line; the texts beside it give way (the title
  // wraps, a long address is cut).
  gtk_widget_set_name(accountButton_, "tirn-account-button");
  gtk_box_append(GTK_BOX(box), accountButton_);
  return box;
}

GtkWidget* HomeCardsView::privacyCard() {
  GtkWidget* box = card("tirn-privacy-card", GTK_ORIENTATION_HORIZONTAL, 12);
  appendIconAndTexts(box, makeSymbol("lock.shield.fill", 26, {"tirn-violet"}), 2,
                     makeLabel(tr(kPrivacyCardTitle), {"tirn-headline", "tirn-white"}, {.wholeWords = true}),
                     makeLabel(tr(kPrivacyCardDetail), {"tirn-caption2", "tirn-gray"}, {.wholeWords = true}));
  // Null because this caption never changes after creation, so no field needs to keep the label.
  GtkWidget* notice = capsuleButton(nullptr, tr("Notice"), {"purple"}, [this] { model_.privacyCardTapped(); });
  gtk_widget_set_name(notice, "tirn-notice-button");
  gtk_box_append(GTK_BOX(box), notice);
  return box;
}

GtkWidget* HomeCardsView::dnsCard() {
  GtkWidget* box = card("tirn-dns-card", GTK_ORIENTATION_HORIZONTAL, 8);
  dnsIcon_ = makeSymbol("shield.lefthalf.filled", 26);
  dnsStatus_ = makeLabel("", {"tirn-caption2", "tirn-gray"}, {.wholeWords = true});
  gtk_widget_set_name(dnsStatus_, "tirn-dns-status");
  appendIconAndTexts(box, dnsIcon_, 2,
                     makeLabel(tr(kDnsCardTitle), {"tirn-headline", "tirn-white"}, {.wholeWords = true}), dnsStatus_);
  dnsSwitch_ = gtk_switch_new();
  gtk_widget_set_name(dnsSwitch_, "tirn-dns-switch");
  gtk_widget_set_valign(dnsSwitch_, GTK_ALIGN_CENTER);
  setAccessibleName(dnsSwitch_, tr(kDnsCardTitle));
  // The switch only asks: its position is the shield's published state.
  // GTK finishes a toggle (the handle's side and the accessible state) after
  // this handler returns, so the switch is put back to the shield's state
  // on the next turn of the loop, not in the middle of the toggle.
  g_signal_connect(dnsSwitch_, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean state, gpointer data) -> gboolean {
                     auto* self = static_cast<HomeCardsView*>(data);
                     // gtk_switch_set_active() emits this signal too. While showShieldState()
                     // moves the switch the flag is set, and passing that change on would send the
                     // model a request nobody made.
                     if (self->updating_) return TRUE;
                     self->model_.setDnsShieldEnabled(state);
                     // The position asked for may not be the one the shield ends up in. If the
                     // switch is flipped on and isEnabled() still answers false, showShieldState()
                     // finds active true against false and moves the handle back.
                     self->switchSync_ = platform::postToMainAfter(std::chrono::milliseconds(0),
                                                                    [self] { self->showShieldState(); });
                     // TRUE stops GTK's default handler, which would set the switch's state to
                     // match its active position. The track therefore changes only through
                     // showShieldState().
                     return TRUE;
                   }),
                   this);
  gtk_box_append(GTK_BOX(box), dnsSwitch_);
  return box;
}

GtkWidget* HomeCardsView::updateCard() {
  GtkWidget* box = card("tirn-update-card", GTK_ORIENTATION_VERTICAL, 10);
  GtkWidget* top = makeBox(GTK_ORIENTATION_HORIZONTAL, 8);
  updateHeadline_ = makeLabel("", {"tirn-headline", "tirn-white"}, {.wholeWords = true});
  updateStatus_ = makeLabel("", {"tirn-caption2", "tirn-gray"}, {.wholeWords = true, .maxLines = 2});
  appendIconAndTexts(top, makeSymbol("arrow.triangle.2.circlepath.circle.fill", 26, {"tirn-purple"}), 2,
                     updateHeadline_, updateStatus_);
  gtk_box_append(GTK_BOX(box), top);

  GtkWidget* buttons = makeBox(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* check = capsuleButton(&checkLabel_, tr("Check Update"), {"purple"}, [this] { model_.checkUpdate(); });
  gtk_widget_set_name(check, "tirn-check-update");
  gtk_box_append(GTK_BOX(buttons), check);
  GtkWidget* install =
      capsuleButton(nullptr, tr("Install Page"), {"green-soft"}, [this] { model_.openInstallPage(); });
  gtk_widget_set_name(install, "tirn-install-page");
  gtk_box_append(GTK_BOX(buttons), install);
  GtkWidget* copy = capsuleButton(&copyLabel_, tr("Copy Link"), {"white"}, [this] { model_.copyShareLink(); });
  gtk_widget_set_name(copy, "tirn-copy-link");
  gtk_box_append(GTK_BOX(buttons), copy);
  // In a narrow window the three labels take two lines each rather than
  // widen the window.
  for (GtkWidget* label : {checkLabel_, copyLabel_}) gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  // No field keeps this label, so it is fetched back from the button. The cast relies on the label
  // being the button's direct child.
  gtk_label_set_wrap(GTK_LABEL(gtk_button_get_child(GTK_BUTTON(install))), TRUE);
  gtk_box_append(GTK_BOX(box), buttons);
  return box;
}

void HomeCardsView::showShieldState() {
  const bool enabled = model_.dnsShield().isEnabled();
  updating_ = true;
  // The active property is the handle's side and the state property is the track. Because the
  // signal handler answers TRUE, GTK does not bring the second in line with the first, so each is
  // compared and set.
  if (gtk_switch_get_active(GTK_SWITCH(dnsSwitch_)) != enabled) gtk_switch_set_active(GTK_SWITCH(dnsSwitch_), enabled);
  if (gtk_switch_get_state(GTK_SWITCH(dnsSwitch_)) != enabled) gtk_switch_set_state(GTK_SWITCH(dnsSwitch_), enabled);
  // Sent even when neither property differed, since a toggle may have left another checked state
  // with assistive tools. The -1 ends the argument list.
  gtk_accessible_update_state(GTK_ACCESSIBLE(dnsSwitch_), GTK_ACCESSIBLE_STATE_CHECKED, enabled, -1);
  updating_ = false;
}

void HomeCardsView::update() {
  AccountCardLook look = accountCardLook(model_.accounts().isGoogleSignedIn(), model_.accounts().googleEmail());
  gtk_image_set_from_icon_name(GTK_IMAGE(accountIcon_), runtime::iconNameForSymbol(look.symbol).c_str());
  // The two classes follow opposite conditions, so a change of sign-in removes the old colour as
  // well as adding the new one. The same pairing is used for the detail, the button and the shield
  // icon.
  setClass(accountIcon_, "tirn-green", look.signedIn);
  setClass(accountIcon_, "tirn-cyan", !look.signedIn);
  setLabelText(accountTitle_, look.title);
  setLabelText(accountDetail_, look.detail);
  // A line limit works only on a label that both wraps and ellipsizes, so the two settings change
  // together: 1 with a cut at the end for a single-line detail, otherwise -1 for no limit and no
  // cut.
  gtk_label_set_lines(GTK_LABEL(accountDetail_), look.detailSingleLine ? 1 : -1);
  gtk_label_set_ellipsize(GTK_LABEL(accountDetail_), look.detailSingleLine ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  setClass(accountDetail_, "tirn-green", look.signedIn);
  setClass(accountDetail_, "tirn-gray", !look.signedIn);
  setLabelText(accountButtonLabel_, look.button);
  // The button was created with an empty text, so its accessible name is set here and follows the
  // caption.
  setAccessibleName(accountButton_, look.button);
  setClass(accountButton_, "green", look.signedIn);
  setClass(accountButton_, "purple", !look.signedIn);

  bool enabled = model_.dnsShield().isEnabled();
  setClass(dnsIcon_, "tirn-green", enabled);
  setClass(dnsIcon_, "tirn-gray", !enabled);
  setLabelText(dnsStatus_, model_.dnsShield().statusMessage());
  showShieldState();

  setLabelText(updateHeadline_, updateCardHeadline(currentVersionLabel()));
  setLabelText(updateStatus_, model_.updates().statusText());
  setLabelText(checkLabel_, checkUpdateLabel(model_.updates().isChecking()));
  setLabelText(copyLabel_, copyLinkLabel(model_.copiedShareLink()));
}

}  // namespace tirn::home
