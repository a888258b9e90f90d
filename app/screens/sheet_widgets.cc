/*
 * Assembles GTK widgets with the sheets' CSS classes and behaviour, and keeps nothing between
 * calls. The small builders feed the larger ones: makePlainButton() names a button and wires it
 * through onClicked(), and makeSymbolTextRow() puts a makeSymbol() image beside a makeLabel()
 * text. A new widget has a floating reference until a container takes it.
 */
#include "app/screens/sheet_widgets.h"

#include <cmath>
#include <utility>

#include "app/runtime/system_symbols.h"

namespace tirn::screens {
namespace {

// The signal's user data is a heap std::function: onClicked() creates it, runAction() calls it on
// each click, and freeAction() deletes it when GLib frees the closure. It must not be empty, as
// calling an empty std::function throws.
void runAction(GtkButton*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }
void freeAction(gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

GtkWidget* withClasses(GtkWidget* widget, std::initializer_list<const char*> classes) {
  for (const char* name : classes) gtk_widget_add_css_class(widget, name);
  return widget;
}

GtkWidget* makeLabel(const std::string& text, std::initializer_list<const char*> classes, LabelOptions options) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), options.wrap);
  // Breaks between words where possible and inside a word wider than the line, so one long word
  // cannot force the sheet wider.
  gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_xalign(GTK_LABEL(label), options.xalign);
  // xalign places the text in the label, while justification aligns the wrapped lines with each
  // other, so centring several lines takes both.
  if (options.centreLines) gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_selectable(GTK_LABEL(label), options.selectable);
  return withClasses(label, classes);
}

GtkWidget* makeSymbol(const char* symbol, int pixelSize, std::initializer_list<const char*> classes) {
  GtkWidget* image = gtk_image_new_from_icon_name(runtime::iconNameForSymbol(symbol).c_str());
  gtk_image_set_pixel_size(GTK_IMAGE(image), pixelSize);
  // Decoration: the control it sits in carries the name.
  gtk_accessible_update_state(GTK_ACCESSIBLE(image), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  return withClasses(image, classes);
}

void onClicked(GtkWidget* button, std::function<void()> action) {
  g_signal_connect_data(button, "clicked", G_CALLBACK(runAction), new std::function<void()>(std::move(action)),
                        freeAction, GConnectFlags(0));
}

void setAccessibleLabel(GtkWidget* widget, const std::string& label) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

GtkWidget* makePlainButton(GtkWidget* child, const std::string& accessibleName, std::function<void()> action) {
  GtkWidget* button = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(button), child);
  gtk_widget_add_css_class(button, "sheet-plain");
  setAccessibleLabel(button, accessibleName);
  onClicked(button, std::move(action));
  return button;
}

GtkWidget* makeSymbolTextRow(const char* symbol, int symbolSize, const std::string& text,
                             std::initializer_list<const char*> textClasses, int spacing) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
  gtk_widget_set_halign(row, GTK_ALIGN_FILL);
  // The inner box gets the whole row width and centres itself in it, keeping symbol and text
  // together. A null `symbol` leaves just the text.
  GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
  gtk_widget_set_halign(inner, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(inner, TRUE);
  if (symbol) gtk_box_append(GTK_BOX(inner), makeSymbol(symbol, symbolSize));
  GtkWidget* label = makeLabel(text, textClasses, {.wrap = true, .xalign = 0.5f, .centreLines = true});
  gtk_box_append(GTK_BOX(inner), label);
  gtk_box_append(GTK_BOX(row), inner);
  return row;
}

GtkWidget* makeSheetScroll(GtkWidget* content) {
  GtkWidget* scroll = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // The area does not ask for its content's full height; it expands into the room it is given, and
  // longer content scrolls.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroll), FALSE);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroll), content);
  gtk_widget_set_vexpand(scroll, TRUE);
  return withClasses(scroll, {"sheet-scroll"});
}

}  // namespace tirn::screens

