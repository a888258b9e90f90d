/*
 * Builds the account sheet's widgets once and afterwards only changes their texts and visibility.
 * Name edits and photo changes go into the profile state, and the observers on profile and
 * accounts call render(), which reads everything afresh from both. The photo button opens a native
 * file chooser whose accepted file passes through photoChosen() to the profile. The constructor
 * has to create the widgets before it subscribes, because render() writes to them.
 */
#include "app/screens/account_sheet_view.h"

#include "app/runtime/brand_app_icon_view.h"
#include "app/screens/account_sheet_model.h"
#include "app/screens/ui_helpers.h"

namespace tirn::screens {
namespace {

// The provider's mark as a row's leading element.
GtkWidget* makeProviderMark(int size) {
  GtkWidget* mark = runtime::GoogleGMarkView{double(size)}.makeWidget();
  gtk_widget_set_valign(mark, GTK_ALIGN_CENTER);
  // The mark is decoration beside a text label, so assistive technology skips it.
  gtk_accessible_update_state(GTK_ACCESSIBLE(mark), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  return mark;
}

// Lays out leading element, stretching label and chevron. The caller passes labelOut when the text
// will change later, and null when it is fixed, as the sign-up and switch rows do.
GtkWidget* makeAccountRow(GtkWidget* leading, GtkWidget** labelOut, const std::string& text) {
  GtkWidget* row = addClasses(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12), {"account-row"});
  // A minimum width of 26 lines up the labels: a 22 symbol and the 26 mark both put the text at 26
  // + 12 = 38.
  gtk_widget_set_size_request(leading, 26, -1);
  gtk_box_append(GTK_BOX(row), leading);
  GtkWidget* label = makeLabel(text, {"sheet-headline", "sheet-white"});
  gtk_widget_set_hexpand(label, TRUE);
  gtk_box_append(GTK_BOX(row), label);
  gtk_box_append(GTK_BOX(row), makeSymbol("chevron.right", 14, {"account-chevron"}));
  if (labelOut) *labelOut = label;
  return row;
}

}  // namespace

// Assembles the sheet from top to bottom: avatar, photo buttons, name, title and status, account
// rows. Labels that depend on state start empty and get their text from the render() at the end.
// The signal handlers hold a plain pointer to the sheet, so it has to live as long as its widgets
// can emit signals.
TavixGoogleAccountSheet::TavixGoogleAccountSheet(AccountService& accounts, ProfileState& profile,
                                                 AccountActions actions)
    : accounts_(accounts), profile_(profile), actions_(std::move(actions)), avatar_(72) {
  GtkWidget* stack = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_margin_bottom(stack, 20);
  gtk_widget_set_margin_top(avatar_.widget(), 10);
  gtk_box_append(GTK_BOX(stack), avatar_.widget());

  GtkWidget* photoRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_halign(photoRow, GTK_ALIGN_CENTER);
  GtkWidget* photoFace = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(photoFace), makeSymbol("photo.on.rectangle.angled", 14));
  photoLabel_ = makeLabel("", {"sheet-caption", "sheet-bold"}, {.wrap = false});
  gtk_box_append(GTK_BOX(photoFace), photoLabel_);
  photoButton_ = addClasses(gtk_button_new(), {"account-photo"});
  gtk_button_set_child(GTK_BUTTON(photoButton_), photoFace);
  onClicked(photoButton_, [this] { choosePhoto(); });
  gtk_box_append(GTK_BOX(photoRow), photoButton_);
  removeButton_ =
      addClasses(gtk_button_new_with_label(tr("Remove")), {"account-remove", "sheet-caption", "sheet-bold"});
  setAccessibleName(removeButton_, tr("Remove"));
  // The click changes the profile alone; the photo label and this button's visibility follow in
  // render().
  onClicked(removeButton_, [this] { profile_.removePhoto(); });
  gtk_box_append(GTK_BOX(photoRow), removeButton_);
  gtk_box_append(GTK_BOX(stack), photoRow);

  GtkWidget* nameBlock = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_start(nameBlock, 16);
  gtk_widget_set_margin_end(nameBlock, 16);
  GtkWidget* nameCaption = makeLabel(tr("Your Display Name"), {"sheet-caption", "sheet-bold", "sheet-violet-text"});
  gtk_box_append(GTK_BOX(nameBlock), nameCaption);
  nameEntry_ = addClasses(gtk_entry_new(), {"account-name"});
  gtk_entry_set_placeholder_text(GTK_ENTRY(nameEntry_), tr("Enter your name"));
  // The stored name is filled in before "changed" is connected, so opening the sheet does not
  // count as an edit.
  gtk_editable_set_text(GTK_EDITABLE(nameEntry_), profile_.profileName().c_str());
  gtk_accessible_update_property(GTK_ACCESSIBLE(nameEntry_), GTK_ACCESSIBLE_PROPERTY_LABEL, tr("Your Display Name"),
                                 GTK_ACCESSIBLE_PROPERTY_PLACEHOLDER, tr("Enter your name"), -1);
  // The swapped connection passes the sheet as the first argument, which is why the lambda needs
  // no capture. Text equal to the stored name is not written again. Since render() never sets the
  // entry's text, a refresh caused by typing cannot move the cursor.
  g_signal_connect_swapped(nameEntry_, "changed", G_CALLBACK(+[](TavixGoogleAccountSheet* self) {
                             std::string text = gtk_editable_get_text(GTK_EDITABLE(self->nameEntry_));
                             if (text != self->profile_.profileName()) self->profile_.setProfileName(text);
                           }),
                           this);
  gtk_box_append(GTK_BOX(nameBlock), nameEntry_);
  gtk_box_append(GTK_BOX(stack), nameBlock);

  title_ = makeLabel("", {"sheet-title3", "sheet-bold", "sheet-white"}, {.xalign = 0.5f, .centreLines = true});
  gtk_widget_set_margin_start(title_, 16);
  gtk_widget_set_margin_end(title_, 16);
  gtk_box_append(GTK_BOX(stack), title_);
  status_ = makeLabel("", {"sheet-caption", "sheet-gray"}, {.xalign = 0.5f, .centreLines = true});
  gtk_widget_set_margin_start(status_, 16);
  gtk_widget_set_margin_end(status_, 16);
  gtk_box_append(GTK_BOX(stack), status_);

  GtkWidget* actionsBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_margin_start(actionsBox, 16);
  gtk_widget_set_margin_end(actionsBox, 16);
  // Both the label and the accessible name are empty here because the wording depends on the
  // sign-in state; render() sets the two together.
  signIn_ = makeButton(makeAccountRow(makeProviderMark(26), &signInLabel_, ""), "", {"sheet-plain"}, [this] {
    // Calling an empty std::function throws, so a callback that was not supplied makes the press
    // do nothing.
    if (actions_.onSignIn) actions_.onSignIn();
  });
  // This row's wording is the same in every state, so no label pointer is kept and the accessible
  // name is set once.
  signUp_ = makeButton(makeAccountRow(makeSymbol("person.badge.plus.fill", 22, {"account-row-symbol"}), nullptr,
                                      tr("Create New Google Account (Sign Up)")),
                       tr("Create New Google Account (Sign Up)"), {"sheet-plain"}, [this] {
                         if (actions_.onSignUp) actions_.onSignUp();
                       });
  switch_ = makeButton(makeAccountRow(makeSymbol("arrow.left.arrow.right.circle.fill", 22, {"account-row-symbol"}),
                                      nullptr, tr("Switch / Add Another Account")),
                       tr("Switch / Add Another Account"), {"sheet-plain"}, [this] {
                         if (actions_.onSwitch) actions_.onSwitch();
                       });
  for (GtkWidget* button : {signIn_, signUp_, switch_}) gtk_box_append(GTK_BOX(actionsBox), button);
  gtk_box_append(GTK_BOX(stack), actionsBox);

  // Names for the theme and for finding the sheet's parts in a window.
  gtk_widget_set_name(photoButton_, "account-sheet-photo");
  gtk_widget_set_name(removeButton_, "account-sheet-remove");
  gtk_widget_set_name(nameEntry_, "account-sheet-name");
  gtk_widget_set_name(title_, "account-sheet-title");
  gtk_widget_set_name(status_, "account-sheet-status");
  gtk_widget_set_name(signIn_, "account-sheet-sign-in");
  gtk_widget_set_name(signInLabel_, "account-sheet-sign-in-label");
  gtk_widget_set_name(signUp_, "account-sheet-sign-up");
  gtk_widget_set_name(switch_, "account-sheet-switch");
  // root_ has to be set before the sheet is used: widget() returns it, and the photo code asks it
  // for its window and scale.
  root_ = makeSheetScroll(stack);
  // Subscribing comes last, when every widget render() touches exists. The subscriptions are also
  // the last members declared, so they are destroyed before the other members.
  accountsChanged_ = accounts_.observe([this] { render(); });
  profileChanged_ = profile_.observe([this] { render(); });
  render();
}

// A native dialog is not a child of the sheet's widgets, so an open one would not go away with
// them. Destroying it hides it, and chooser_ then releases the reference. The pointer is null if
// no chooser was ever opened.
TavixGoogleAccountSheet::~TavixGoogleAccountSheet() {
  if (chooser_) gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser_.get()));
}

// Brings every state-dependent widget up to date in one pass. It keeps no record of what changed,
// so either observer can call it at any time and repeated calls are harmless.
void TavixGoogleAccountSheet::render() {
  // The values are matched to AccountSheetState by position, so their order must follow its
  // fields. The photo counts as present when the profile has an avatar picture.
  AccountSheetTexts texts = accountSheetTexts(
      {profile_.profileName(), accounts_.isGoogleSignedIn(), accounts_.googleEmail(), profile_.profileAvatar() != nullptr});
  avatar_.update(profile_.profileAvatar(), profile_.profileName(), accounts_.isGoogleSignedIn());
  gtk_label_set_text(GTK_LABEL(photoLabel_), texts.photoButtonLabel.c_str());
  setAccessibleName(photoButton_, texts.photoButtonLabel);
  // Without a photo the row shrinks to "Set Profile Photo" alone; with one it reads "Change Photo"
  // and "Remove".
  gtk_widget_set_visible(removeButton_, texts.showRemove);
  gtk_label_set_text(GTK_LABEL(title_), texts.title.c_str());
  gtk_label_set_text(GTK_LABEL(status_), texts.status.c_str());
  gtk_label_set_text(GTK_LABEL(signInLabel_), texts.signInLabel.c_str());
  setAccessibleName(signIn_, texts.signInLabel);
}

// Shows the chooser and returns at once; the answer arrives later through the "response" signal.
void TavixGoogleAccountSheet::choosePhoto() {
  // The root is null while the sheet is in no window; the type check then fails and the chooser
  // opens without a parent.
  GtkRoot* root = gtk_widget_get_root(root_);
  // GTK does not keep a native chooser alive for the caller, so the member must hold the reference
  // until the answer. Opening another one replaces and releases the previous chooser.
  chooser_ = platform::GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      tr("Set Profile Photo"), GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr));
  GtkFileFilter* images = gtk_file_filter_new();
  gtk_file_filter_set_name(images, tr("Images"));
  gtk_file_filter_add_pixbuf_formats(images);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser_.get()), images);
  gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser_.get()), images);
  // The chooser keeps its own reference to the filter, so the one from creation is dropped here.
  g_object_unref(images);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_.get()), TRUE);
  g_signal_connect(chooser_.get(), "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     auto* self = static_cast<TavixGoogleAccountSheet*>(data);
                     // Cancelling or closing the dialog gives another response and leaves the
                     // profile's photo as it was.
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
                       if (file) {
                         self->photoChosen(file);
                         // gtk_file_chooser_get_file() returns a reference the caller owns;
                         // photoChosen() merely borrows it for the length of the call.
                         g_object_unref(file);
                       }
                     }
                   }),
                   this);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_.get()));
}

void TavixGoogleAccountSheet::photoChosen(GFile* file) {
  // The scale is the number of device pixels per CSS pixel, 2 on a doubled display, and is never
  // passed on below 1.
  int scale = gtk_widget_get_scale_factor(root_);
  profile_.pickPhoto(file, scale > 0 ? scale : 1);
}

}  // namespace tirn::screens
