/*
 * Keeps one dialog in step with the shield's guide flag. The constructor observes the flag and
 * also calls follow() once, so a flag that is already raised is not missed; follow() opens or
 * closes the dialog to match. The user's answer arrives in respond(), which closes the dialog and
 * lowers the flag. A non-null dialog_ is the only record that a dialog is up.
 */
#include "app/screens/profile_guide_alert.h"

#include <cstring>

#include <adwaita.h>

#include "app/runtime/localized.h"

namespace tirn::screens {

ProfileGuideAlert::ProfileGuideAlert(GtkWindow* parent, DnsShieldService& shield)
    : parent_(parent), shield_(shield) {
  guideChanged_ = shield_.showProfileGuide().observe([this](bool) { follow(); });
  follow();
}

ProfileGuideAlert::~ProfileGuideAlert() {
  // The subscription ends first, so a flag change can no longer reach an alert that is being taken
  // apart.
  guideChanged_.cancel();
  if (dialog_) {
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_window_destroy(GTK_WINDOW(dialog_));
  }
}

void ProfileGuideAlert::follow() {
  bool wanted = shield_.showProfileGuide().get();
  // Testing dialog_ as well means that a repeated notification of the same value opens no second
  // dialog.
  if (wanted && !dialog_) {
    dialog_ = adw_message_dialog_new(
        parent_, tr("Install DNS Shield Profile"),
        tr("Tap 'Allow' in Safari, then open Settings → General → VPN & Device Management → Tirn Global Ad Shield "
           "(DNS) → Install."));
    // Takes pairs of response id and label, ended by nullptr; the ids are what respond() compares.
    adw_message_dialog_add_responses(ADW_MESSAGE_DIALOG(dialog_), "settings", tr("Open Settings"), "ok", tr("OK"),
                                     nullptr);
    // Escape or closing the window then answers "ok", so that way out lowers the flag too.
    adw_message_dialog_set_close_response(ADW_MESSAGE_DIALOG(dialog_), "ok");
    adw_message_dialog_set_default_response(ADW_MESSAGE_DIALOG(dialog_), "ok");
    adw_message_dialog_set_response_appearance(ADW_MESSAGE_DIALOG(dialog_), "ok", ADW_RESPONSE_SUGGESTED);
    // The application theme's alert look: dark, in the screens' violets.
    gtk_widget_add_css_class(dialog_, "tirn-alert");
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast; it
    // can capture nothing, so `this` travels as the signal's data.
    g_signal_connect(dialog_, "response", G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
                       static_cast<ProfileGuideAlert*>(data)->respond(response);
                     }),
                     this);
    gtk_window_present(GTK_WINDOW(dialog_));
  } else if (!wanted && dialog_) {
    close();
  }
}

void ProfileGuideAlert::respond(const char* response) {
  if (response && std::strcmp(response, "settings") == 0) shield_.openIOSSettings();
  // Closing comes before lowering the flag: the change can run follow() again, which then finds
  // dialog_ null and does nothing.
  close();
  if (shield_.showProfileGuide().get()) shield_.showProfileGuide().set(false);
}

void ProfileGuideAlert::close() {
  if (!dialog_) return;
  // dialog_ is emptied before the window is destroyed, so a call that comes back in meanwhile sees
  // no dialog.
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_window_destroy(GTK_WINDOW(dialog));
}

}  // namespace tirn::screens
