/*
 * Offers ready-made sites as rows and a two-field form for any other site. Both paths end alike: a
 * PlatformDraft goes to onAdd_, then dismiss_ closes the sheet. Every edit in the form
 * re-evaluates whether the confirm button can be pressed.
 */
#include "app/screens/add_platform_view.h"

#include <adwaita.h>

#include "app/runtime/brand_app_icon_view.h"
#include "app/runtime/tirn_platform.h"
#include "app/screens/ui_helpers.h"
#include "platform/text.h"

namespace tirn::screens {

AddPlatformSheet::AddPlatformSheet(OnAddPlatform onAdd, std::function<void()> dismiss)
    : onAdd_(std::move(onAdd)), dismiss_(std::move(dismiss)) {
  // The button is created first but not placed in the form; options() hands it to the sheet's host
  // as the confirm button.
  addButton_ = gtk_button_new_with_label(tr("Add"));
  setAccessibleName(addButton_, tr("Add"));
  gtk_widget_set_name(addButton_, "add-platform-add");
  onClicked(addButton_, [this] { addCustom(); });

  GtkWidget* form = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 24), {"add-platform-form"});

  GtkWidget* quick = adw_preferences_group_new();
  adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(quick), tr("Quick Add Popular Apps"));
  // All quick-add tiles are tinted with this one colour; an entry's own accent travels only in its
  // draft.
  runtime::Rgb purple = runtime::rgbOf(runtime::AccentColor::kPurple);
  for (const PlatformDraft& entry : quickAddPlatforms()) {
    GtkWidget* row = adw_action_row_new();
    // Names and subtitles are shown verbatim ("Ideas & boards").
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), entry.name.c_str());
    adw_action_row_set_subtitle(ADW_ACTION_ROW(row), entry.subtitle.c_str());
    // The lowercased name serves as the icon's id, so "Twitch" becomes "twitch". The last
    // argument, the icon address, is empty.
    runtime::BrandAppIconView icon{platform::lowercased(entry.name), entry.name, entry.icon,
                                   {purple.red, purple.green, purple.blue}, 34, ""};
    GtkWidget* iconWidget = icon.makeTileWidget();
    gtk_widget_set_valign(iconWidget, GTK_ALIGN_CENTER);
    adw_action_row_add_prefix(ADW_ACTION_ROW(row), iconWidget);
    adw_action_row_add_suffix(ADW_ACTION_ROW(row), makeSymbol("plus.circle.fill", 20, {"add-platform-plus"}));
    // A row emits "activated" only while it is activatable, and the whole row is the tap target
    // here.
    gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), TRUE);
    gtk_widget_set_name(row, entry.name.c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(row), GTK_ACCESSIBLE_PROPERTY_LABEL, entry.name.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, entry.subtitle.c_str(), -1);
    PlatformDraft draft = entry;
    // The C callback can carry just one pointer, so the closure lives on the heap with its own
    // copy of the draft. GLib calls the last lambda to delete it when the handler is disconnected
    // or the row goes away.
    g_signal_connect_data(
        row, "activated", G_CALLBACK(+[](AdwActionRow*, gpointer data) {
          auto* action = static_cast<std::function<void()>*>(data);
          (*action)();
        }),
        new std::function<void()>([this, draft] {
          // The draft is delivered before the dismissal, while the sheet still stands. Either
          // callback may be empty and is then skipped.
          if (onAdd_) onAdd_(draft);
          if (dismiss_) dismiss_();
        }),
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(quick), row);
  }
  gtk_box_append(GTK_BOX(form), quick);

  GtkWidget* custom = adw_preferences_group_new();
  adw_preferences_group_set_title(ADW_PREFERENCES_GROUP(custom), tr("Custom App / Website"));
  name_ = adw_entry_row_new();
  adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(name_), FALSE);
  adw_preferences_row_set_title(ADW_PREFERENCES_ROW(name_), tr(kNamePlaceholder));
  gtk_widget_set_name(name_, "add-platform-name");
  url_ = adw_entry_row_new();
  gtk_widget_set_name(url_, "add-platform-url");
  adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(url_), FALSE);
  adw_preferences_row_set_title(ADW_PREFERENCES_ROW(url_), tr(kUrlPlaceholder));
  // An address: no capitals, no corrections, the URL keyboard.
  adw_entry_row_set_input_purpose(ADW_ENTRY_ROW(url_), GTK_INPUT_PURPOSE_URL);
  // Combining C enum values gives an integer in C++, hence the cast back to GtkInputHints.
  adw_entry_row_set_input_hints(ADW_ENTRY_ROW(url_), GtkInputHints(GTK_INPUT_HINT_NO_SPELLCHECK |
                                                                   GTK_INPUT_HINT_LOWERCASE | GTK_INPUT_HINT_NO_EMOJI));
  adw_entry_row_set_input_hints(ADW_ENTRY_ROW(name_), GTK_INPUT_HINT_NONE);
  // Both rows exist before either is connected, because the shared handler reads the two fields
  // together.
  for (GtkWidget* field : {name_, url_}) {
    g_signal_connect_swapped(field, "changed", G_CALLBACK(+[](AddPlatformSheet* self) { self->updateAddButton(); }),
                             this);
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(custom), field);
  }
  gtk_box_append(GTK_BOX(form), custom);

  root_ = makeSheetScroll(form);
  // Both fields are empty at this point, so the sheet opens with "Add" disabled.
  updateAddButton();
}

void AddPlatformSheet::updateAddButton() {
  gtk_widget_set_sensitive(addButton_, customAddEnabled(gtk_editable_get_text(GTK_EDITABLE(name_)),
                                                        gtk_editable_get_text(GTK_EDITABLE(url_))));
}

// Sends the typed texts on as a draft and closes the sheet.
void AddPlatformSheet::addCustom() {
  // These pointers belong to the entries and hold only until the text changes; customDraft()
  // copies them into strings.
  const char* name = gtk_editable_get_text(GTK_EDITABLE(name_));
  const char* url = gtk_editable_get_text(GTK_EDITABLE(url_));
  // The condition is tested again, so the add does not depend on the button's sensitivity being
  // current.
  if (!customAddEnabled(name, url)) return;
  if (onAdd_) onAdd_(customDraft(name, url));
  if (dismiss_) dismiss_();
}

}  // namespace tirn::screens
