/*
 * Builds and updates the GTK widgets of the screens. The make functions return a new widget with a
 * floating reference, which the container it is added to takes over; addClasses() returns its
 * argument, so a widget can be created and styled in one expression. The set functions and
 * clearBox() change an existing widget, and repeating one with the same arguments leaves the same
 * result.
 */
#include "app/screens/ui_helpers.h"

#include "app/runtime/system_symbols.h"

namespace tirn::screens {

GtkWidget* addClasses(GtkWidget* widget, Classes classes) {
  for (const char* name : classes) gtk_widget_add_css_class(widget, name);
  return widget;
}

void setAccessibleName(GtkWidget* widget, const std::string& name) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

void setAccessibleDescription(GtkWidget* widget, const std::string& description) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, description.c_str(),
                                 -1);
}

GtkWidget* makeLabel(const std::string& text, Classes classes, LabelOptions options) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), options.xalign);
  // maxLines picks the form: 1 gives a single line cut with an ellipsis, ignoring wrap and
  // wholeWords; 3 with wrap on gives up to three lines, the last one cut; 0 or less sets no limit.
  if (options.maxLines == 1) {
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  } else {
    gtk_label_set_wrap(GTK_LABEL(label), options.wrap);
    // With wholeWords a word is not split, so the longest word sets the label's minimum width.
    gtk_label_set_wrap_mode(GTK_LABEL(label), options.wholeWords ? PANGO_WRAP_WORD : PANGO_WRAP_WORD_CHAR);
    if (options.maxLines > 1) {
      gtk_label_set_lines(GTK_LABEL(label), options.maxLines);
      gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    }
  }
  if (options.centreLines) gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  if (options.selectable) gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  return addClasses(label, classes);
}

GtkWidget* makeBox(GtkOrientation orientation, int spacing, Classes classes) {
  return addClasses(gtk_box_new(orientation, spacing), classes);
}

// A second call on the same button adds another handler and does not replace the first. The heap
// copy is deleted when GLib frees the closure.
void onClicked(GtkWidget* button, std::function<void()> onClick) {
  auto* callback = new std::function<void()>(std::move(onClick));
  g_signal_connect_data(
      button, "clicked",
      G_CALLBACK(+[](GtkButton*, gpointer data) {
        // Copy: the click may rebuild the view that holds this button.
        std::function<void()> call = *static_cast<std::function<void()>*>(data);
        call();
      }),
      callback, [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
}

GtkWidget* makeButton(GtkWidget* child, const std::string& accessibleName, Classes classes,
                      std::function<void()> onClick) {
  GtkWidget* button = gtk_button_new();
  gtk_button_set_child(GTK_BUTTON(button), child);
  addClasses(button, classes);
  setAccessibleName(button, accessibleName);
  // An empty `onClick` connects nothing, so the click does not call an empty std::function, which
  // would throw.
  if (onClick) onClicked(button, std::move(onClick));
  return button;
}

GtkWidget* makeSymbol(const std::string& symbol, int pixelSize, Classes classes) {
  GtkWidget* image = gtk_image_new_from_icon_name(runtime::iconNameForSymbol(symbol).c_str());
  gtk_image_set_pixel_size(GTK_IMAGE(image), pixelSize);
  gtk_accessible_update_state(GTK_ACCESSIBLE(image), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
  return addClasses(image, classes);
}

// The inner box expands over the row and centres itself, so symbol and label stay together in the
// middle. `symbol` may be null, `label` may not.
GtkWidget* makeCentredRow(GtkWidget* symbol, GtkWidget* label, int spacing) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
  gtk_widget_set_halign(row, GTK_ALIGN_FILL);
  GtkWidget* inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing);
  gtk_widget_set_halign(inner, GTK_ALIGN_CENTER);
  gtk_widget_set_hexpand(inner, TRUE);
  if (symbol) gtk_box_append(GTK_BOX(inner), symbol);
  gtk_box_append(GTK_BOX(inner), label);
  gtk_box_append(GTK_BOX(row), inner);
  return row;
}

// The order is clockwise from the top, as in CSS; start and end swap sides in right-to-left
// layouts.
void setMargins(GtkWidget* widget, int top, int end, int bottom, int start) {
  gtk_widget_set_margin_top(widget, top);
  gtk_widget_set_margin_end(widget, end);
  gtk_widget_set_margin_bottom(widget, bottom);
  gtk_widget_set_margin_start(widget, start);
}

GtkWidget* makeSpacer() {
  // Takes the free width of a horizontal box, pushing what follows towards the end.
  GtkWidget* spacer = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_hexpand(spacer, TRUE);
  return spacer;
}

GtkWidget* makeSheetScroll(GtkWidget* content) {
  GtkWidget* scroll = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroll), FALSE);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroll), content);
  gtk_widget_set_vexpand(scroll, TRUE);
  return addClasses(scroll, {"sheet-scroll"});
}

void setLabelText(GtkWidget* label, const std::string& text) {
  // A refresh that brings the same text leaves the label untouched. The comparison is with the
  // displayed text, so this suits plain labels without markup.
  if (text != gtk_label_get_text(GTK_LABEL(label))) gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

void setClass(GtkWidget* widget, const char* name, bool on) {
  if (on) {
    gtk_widget_add_css_class(widget, name);
  } else {
    gtk_widget_remove_css_class(widget, name);
  }
}

// The first child is read again after each removal. A removed child that nothing else references
// is destroyed, so saved pointers to it go stale.
void clearBox(GtkWidget* box) {
  while (GtkWidget* child = gtk_widget_get_first_child(box)) gtk_box_remove(GTK_BOX(box), child);
}

}  // namespace tirn::screens
