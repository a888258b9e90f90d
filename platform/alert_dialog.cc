/*
 * Builds a modal message dialog and turns whatever ends it into a single answer. presentAlert
 * allocates a Pending and hands it to the "response" connection, whose closure owns it from then
 * on. onResponse answers from a button or a close, and onFinalize frees the Pending when the
 * closure dies, answering with closeId if nothing came before. The answered flag, shared by both
 * handlers, keeps the second from answering again.
 */
#include "platform/alert_dialog.h"

#include <adwaita.h>

#include <memory>

namespace tirn::platform {
namespace {

struct Pending {
  std::function<void(const AlertAnswer&)> done;
  GtkEditable* field = nullptr;  // owned by the dialog
  std::string closeId;
  bool answered = false;
};

// A dialog destroyed unanswered (its window went away) answers as closed,
// so the caller is always answered exactly once.
void onFinalize(gpointer data, GClosure*) {
  // Takes ownership back, so the Pending is freed on the early return as well as after the
  // callback.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  if (pending->answered || !pending->done) return;
  pending->done(AlertAnswer{pending->closeId, std::nullopt});
}

void onResponse(AdwMessageDialog* dialog, const char* response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  if (pending->answered) return;
  // Set before the callback and the close below, since either can lead to another response on this
  // dialog, which must then return at the top.
  pending->answered = true;
  AlertAnswer answer;
  answer.buttonId = response ? response : "";
  // The text is copied while the entry still exists; the pointer is dropped right after, because
  // the dialog owns the entry.
  if (pending->field) answer.text = gtk_editable_get_text(pending->field);
  pending->field = nullptr;
  if (pending->done) pending->done(answer);
  // A response given by other means than the buttons closes it too.
  gtk_window_close(GTK_WINDOW(dialog));
}

}  // namespace

bool presentAlert(GtkWidget* anchor, const AlertSpec& spec, std::function<void(const AlertAnswer&)> done) {
  GtkRoot* root = anchor ? gtk_widget_get_root(anchor) : nullptr;
  // Nothing has been allocated or connected yet, so refusing here leaves nothing to undo.
  if (!root || !GTK_IS_WINDOW(root)) return false;
  GtkWidget* widget = adw_message_dialog_new(GTK_WINDOW(root), spec.heading.c_str(), spec.body.c_str());
  AdwMessageDialog* dialog = ADW_MESSAGE_DIALOG(widget);
  gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(widget), TRUE);
  auto* pending = new Pending;
  pending->done = std::move(done);
  std::string closeId;
  // When several buttons claim the same part, the last one wins: two cancel buttons leave closeId
  // at the second id.
  for (const AlertButton& button : spec.buttons) {
    adw_message_dialog_add_response(dialog, button.id.c_str(), button.label.c_str());
    switch (button.role) {
      case AlertButton::Role::kCancel:
        closeId = button.id;
        break;
      case AlertButton::Role::kSuggested:
        adw_message_dialog_set_response_appearance(dialog, button.id.c_str(), ADW_RESPONSE_SUGGESTED);
        adw_message_dialog_set_default_response(dialog, button.id.c_str());
        break;
      case AlertButton::Role::kDestructive:
        adw_message_dialog_set_response_appearance(dialog, button.id.c_str(), ADW_RESPONSE_DESTRUCTIVE);
        break;
      case AlertButton::Role::kDefault:
        adw_message_dialog_set_default_response(dialog, button.id.c_str());
        break;
    }
  }
  // Escape and the window's close answer as the cancel button (or the only one).
  if (closeId.empty() && !spec.buttons.empty()) closeId = spec.buttons.front().id;
  // With buttons "keep" and "delete" and no cancel role, closing reports "keep". With no buttons
  // at all the id stays empty.
  adw_message_dialog_set_close_response(dialog, closeId.c_str());
  if (spec.textField) {
    GtkWidget* entry = gtk_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(entry), spec.textField->c_str());
    // Enter in the field gives the default response, which exists only if a suggested or default
    // button was added above.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL, spec.body.c_str(), -1);
    adw_message_dialog_set_extra_child(dialog, entry);
    pending->field = GTK_EDITABLE(entry);
  }
  pending->closeId = closeId;
  // onFinalize is the closure's destroy notifier, so pending must not be deleted here or anywhere
  // else.
  g_signal_connect_data(widget, "response", G_CALLBACK(onResponse), pending, onFinalize,
                        static_cast<GConnectFlags>(0));
  gtk_window_present(GTK_WINDOW(widget));
  return true;
}

}  // namespace tirn::platform
