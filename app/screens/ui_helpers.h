// Small helpers the screens share to build their widgets in code: labels
// and buttons with style classes and accessible names, click callbacks held
// by the widget, symbol icons, and tying a view object's life to its widget.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/runtime/localized.h"

namespace tirn::screens {

using Classes = std::initializer_list<const char*>;

void addClasses(GtkWidget* widget, Classes classes);
void setAccessibleName(GtkWidget* widget, const std::string& name);
void setAccessibleDescription(GtkWidget* widget, const std::string& description);

// A label that wraps at words; with `maxLines` (1 or more) it is cut to
// that many lines with an ellipsis.
GtkWidget* makeLabel(const std::string& text, Classes classes = {}, int maxLines = 0);
GtkWidget* makeBox(GtkOrientation orientation, int spacing, Classes classes = {});
// A button around `child`, named `accessibleName`, calling `onClick`.
GtkWidget* makeButton(GtkWidget* child, const std::string& accessibleName, Classes classes,
                      std::function<void()> onClick);
// Calls `onClick` on every click; the callback lives as long as the button.
void onButtonClicked(GtkWidget* button, std::function<void()> onClick);
// A symbolic icon for a system symbol name at `pixelSize`.
GtkWidget* makeSymbol(const std::string& symbol, int pixelSize, Classes classes = {});
void setMargins(GtkWidget* widget, int top, int end, int bottom, int start);
GtkWidget* makeSpacer();

// Gives `widget` ownership of `view`: it is deleted when the widget is
// finalized.
template <typename T>
T* keepWithWidget(GtkWidget* widget, std::unique_ptr<T> view) {
  T* raw = view.release();
  g_object_set_data_full(G_OBJECT(widget), "tirn-view", raw, [](gpointer data) { delete static_cast<T*>(data); });
  return raw;
}

// Sets the label's text only when it differs (keeps selection and layout).
void setLabelText(GtkWidget* label, const std::string& text);
// Adds or removes one style class.
void setClass(GtkWidget* widget, const char* name, bool on);
// Removes every child of a GtkBox.
void clearBox(GtkWidget* box);

}  // namespace tirn::screens
