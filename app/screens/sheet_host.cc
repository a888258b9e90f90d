/*
 * Builds the modal pane once and reuses it for one sheet after another. present() fills the header
 * and body and slides the pane in; close(), which Escape also calls, goes through dismissQuietly()
 * to start the slide out, and takeDown() empties the pane once that has ended. presented_ turns
 * false when the slide out begins, while content_ and owner_ stay until takeDown(), so the content
 * remains visible and its handlers valid during the animation. root_ keeps the widget tree alive;
 * the other widget pointers borrow from it.
 */
#include "app/screens/sheet_host.h"

#include <utility>

#include "app/screens/ui_helpers.h"
#include "platform/main_queue.h"
#include "platform/web_view.h"

namespace tirn::screens {
namespace {

constexpr guint kSlideMilliseconds = 250;
// Room left above the pane, so the home screen shows behind the dimmer as
// a page sheet's does.
constexpr int kPaneTopGap = 28;
// Joined by a dot, these two must spell kSheetCloseAction from the header, "sheet.close".
constexpr const char kActionGroupName[] = "sheet";
constexpr const char kCloseActionName[] = "close";

}  // namespace

SheetHost::SheetHost() {
  root_ = platform::GObjectPtr<GtkWidget>::retain(gtk_overlay_new());
  gtk_widget_set_visible(root_.get(), FALSE);
  gtk_widget_set_hexpand(root_.get(), TRUE);
  gtk_widget_set_vexpand(root_.get(), TRUE);
  gtk_widget_set_name(root_.get(), "sheet-host");

  // The dimmer takes every click, so nothing under the sheet is reached.
  GtkWidget* dimmer = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), {"sheet-dimmer"});
  gtk_widget_set_hexpand(dimmer, TRUE);
  gtk_widget_set_vexpand(dimmer, TRUE);
  GtkGesture* swallow = gtk_gesture_click_new();
  g_signal_connect(swallow, "pressed",
                   G_CALLBACK(+[](GtkGestureClick* gesture, int, double, double, gpointer) {
                     gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
                   }),
                   nullptr);
  gtk_widget_add_controller(dimmer, GTK_EVENT_CONTROLLER(swallow));
  gtk_overlay_set_child(GTK_OVERLAY(root_.get()), dimmer);

  revealer_ = gtk_revealer_new();
  gtk_revealer_set_transition_type(GTK_REVEALER(revealer_), GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP);
  gtk_revealer_set_transition_duration(GTK_REVEALER(revealer_), kSlideMilliseconds);
  gtk_widget_set_valign(revealer_, GTK_ALIGN_FILL);
  gtk_widget_set_margin_top(revealer_, kPaneTopGap);
  gtk_overlay_add_overlay(GTK_OVERLAY(root_.get()), revealer_);
  // The end of a slide is learned from this signal. The handler gets a raw `this`, so the
  // destructor disconnects it before anything else.
  revealedSignal_ = platform::SignalConnection(
      revealer_, g_signal_connect(revealer_, "notify::child-revealed", G_CALLBACK(onRevealedChanged), this));

  pane_ = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), {"sheet-pane"});
  gtk_widget_set_vexpand(pane_, TRUE);
  gtk_widget_set_overflow(pane_, GTK_OVERFLOW_HIDDEN);
  gtk_accessible_update_property(GTK_ACCESSIBLE(pane_), GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);
  gtk_revealer_set_child(GTK_REVEALER(revealer_), pane_);

  header_ = addClasses(gtk_center_box_new(), {"sheet-header"});
  closeButton_ = addClasses(gtk_button_new_with_label(tr("Close")), {"sheet-bar-button"});
  gtk_widget_set_name(closeButton_, "sheet-close");
  onClicked(closeButton_, [this] { close(); });
  headerTitle_ = makeLabel("", {"sheet-header-title"}, {.wrap = false, .xalign = 0.5f});
  gtk_label_set_ellipsize(GTK_LABEL(headerTitle_), PANGO_ELLIPSIZE_END);
  headerEnd_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_center_box_set_start_widget(GTK_CENTER_BOX(header_), closeButton_);
  gtk_center_box_set_center_widget(GTK_CENTER_BOX(header_), headerTitle_);
  gtk_center_box_set_end_widget(GTK_CENTER_BOX(header_), headerEnd_);
  gtk_box_append(GTK_BOX(pane_), header_);
  largeTitle_ = makeLabel("", {"sheet-header-large-title"}, {.wrap = true});
  gtk_accessible_update_property(GTK_ACCESSIBLE(largeTitle_), GTK_ACCESSIBLE_PROPERTY_LEVEL, 1, -1);
  gtk_box_append(GTK_BOX(pane_), largeTitle_);
  body_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_vexpand(body_, TRUE);
  gtk_box_append(GTK_BOX(pane_), body_);

  // "sheet.close" closes the sheet as its button does; Escape anywhere in
  // the window activates it, as a swipe down would close a sheet.
  GSimpleActionGroup* actions = g_simple_action_group_new();
  GSimpleAction* closeAction = g_simple_action_new(kCloseActionName, nullptr);
  g_signal_connect(closeAction, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
                     static_cast<SheetHost*>(self)->close();
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(actions), G_ACTION(closeAction));
  // The action map holds its own reference, so the one from creation is dropped; the same goes for
  // the group below.
  g_object_unref(closeAction);
  gtk_widget_insert_action_group(root_.get(), kActionGroupName, G_ACTION_GROUP(actions));
  g_object_unref(actions);
  GtkEventController* shortcuts = gtk_shortcut_controller_new();
  gtk_shortcut_controller_set_scope(GTK_SHORTCUT_CONTROLLER(shortcuts), GTK_SHORTCUT_SCOPE_GLOBAL);
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(shortcuts),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                       gtk_callback_action_new(onEscape, this, nullptr)));
  gtk_widget_add_controller(root_.get(), shortcuts);
}

// Runs no `closed` callback. A sheet still up is emptied at once, without a slide, and its owner
// is released on a later turn of the main loop.
SheetHost::~SheetHost() {
  revealedSignal_.disconnect();
  closed_ = nullptr;
  takeDown();
  platform::detachFromParent(root_.get());
}

void SheetHost::present(GtkWidget* content, SheetOptions options, std::function<void()> closed,
                        std::shared_ptr<void> owner) {
  // Clears the previous sheet before the fields are overwritten, since takeDown() works on
  // content_ and owner_. When one sheet replaces another, presented_ is still true here, so the
  // host is not hidden in between.
  takeDown();
  content_ = content;
  owner_ = std::move(owner);
  closed_ = std::move(closed);
  presented_ = true;
  gtk_button_set_label(GTK_BUTTON(closeButton_), options.closeLabel.c_str());
  setAccessibleName(closeButton_, options.closeLabel);
  // Only one label shows the title: with largeTitle the bar's label is blank, otherwise the large
  // label holds the text but is hidden.
  gtk_label_set_text(GTK_LABEL(headerTitle_), options.largeTitle ? "" : options.title.c_str());
  gtk_label_set_text(GTK_LABEL(largeTitle_), options.title.c_str());
  gtk_widget_set_visible(largeTitle_, options.largeTitle);
  // The header is reused, so the last sheet's class has to come off or its look would carry over
  // to the next.
  if (!headerClass_.empty()) gtk_widget_remove_css_class(header_, headerClass_.c_str());
  headerClass_ = options.headerClass;
  if (!headerClass_.empty()) gtk_widget_add_css_class(header_, headerClass_.c_str());
  if (options.confirmButton) {
    gtk_widget_add_css_class(options.confirmButton, "sheet-bar-button");
    gtk_widget_add_css_class(options.confirmButton, "confirm");
    gtk_box_append(GTK_BOX(headerEnd_), options.confirmButton);
  }
  gtk_accessible_update_property(GTK_ACCESSIBLE(pane_), GTK_ACCESSIBLE_PROPERTY_LABEL, options.title.c_str(), -1);
  gtk_widget_set_vexpand(content, TRUE);
  // `content` must have no parent yet, as a GTK widget can sit in only one.
  gtk_box_append(GTK_BOX(body_), content);
  gtk_widget_set_visible(root_.get(), TRUE);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
  // The dimmer stops clicks but not keys, so focus is moved off the controls beneath.
  gtk_widget_grab_focus(closeButton_);
}

void SheetHost::close() {
  if (!presented_) return;
  // Taken out first because dismissQuietly() clears closed_. It is called last, when presented_ is
  // already false, so it may present the next sheet, and a close() before that does nothing.
  auto closed = std::exchange(closed_, nullptr);
  dismissQuietly();
  if (closed) closed();
}

void SheetHost::dismissQuietly() {
  if (!presented_) return;
  presented_ = false;
  closed_ = nullptr;
  // While the slide runs, the child still counts as revealed, and onRevealedChanged() does the
  // clearing later.
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
  // Unmapped, the revealer settles at once and no notification follows.
  if (!gtk_revealer_get_child_revealed(GTK_REVEALER(revealer_))) takeDown();
}

// Can run twice in a row: the second call finds the header end empty, content_ null and owner_
// moved out.
void SheetHost::takeDown() {
  while (GtkWidget* child = gtk_widget_get_first_child(headerEnd_)) gtk_box_remove(GTK_BOX(headerEnd_), child);
  if (content_) gtk_box_remove(GTK_BOX(body_), content_);
  content_ = nullptr;
  // The sheet may be closing from inside one of its own handlers: its view
  // object goes on the next turn of the main loop, not under its feet.
  if (owner_) platform::postToMain([owner = std::move(owner_)] {});
  if (!presented_) gtk_widget_set_visible(root_.get(), FALSE);
}

void SheetHost::onRevealedChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<SheetHost*>(data);
  // Sliding in notifies too, and a new sheet may be presented during the slide out; testing
  // presented_ keeps the sheet on screen from being cleared.
  if (!self->presented_ && !gtk_revealer_get_child_revealed(GTK_REVEALER(self->revealer_))) self->takeDown();
}

// With no sheet up the key is reported as unhandled, so another Escape shortcut in the window can
// act on it.
gboolean SheetHost::onEscape(GtkWidget*, GVariant*, gpointer data) {
  auto* self = static_cast<SheetHost*>(data);
  if (!self->presented_) return FALSE;
  self->close();
  return TRUE;
}

}  // namespace tirn::screens
