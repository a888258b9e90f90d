// Small helpers the screens, the sheets and the home screen share to build
// their widgets in code: labels and buttons with style classes and
// accessible names, click callbacks held by the widget, symbol icons, the
// sheets' scroll area, and tying a view object's life to its widget.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/runtime/localized.h"

namespace tirn::screens {

using Classes = std::initializer_list<const char*>;

// Adds every class in `classes` to `widget`; returns `widget`.
GtkWidget* addClasses(GtkWidget* widget, Classes classes);
void setAccessibleName(GtkWidget* widget, const std::string& name);
void setAccessibleDescription(GtkWidget* widget, const std::string& description);

struct LabelOptions {
  bool wrap = true;
  // Lines break between words only: a word wider than the line stays whole
  // (and the label is at least that wide) rather than break.
  bool wholeWords = false;
  // 1: one line, cut with an ellipsis; more: wrapped and cut after that many
  // lines; 0: no limit.
  int maxLines = 0;
  float xalign = 0;          // 0 leading, 0.5 centred
  bool centreLines = false;  // wrapped lines centred
  bool selectable = false;
};
GtkWidget* makeLabel(const std::string& text, Classes classes = {}, LabelOptions options = {});
GtkWidget* makeBox(GtkOrientation orientation, int spacing, Classes classes = {});
// Calls `onClick` on every click; the callback lives as long as the button.
void onClicked(GtkWidget* button, std::function<void()> onClick);
// A button around `child` that draws no look of its own (`classes` give it
// the screen's plain style), named `accessibleName`, calling `onClick`.
GtkWidget* makeButton(GtkWidget* child, const std::string& accessibleName, Classes classes,
                      std::function<void()> onClick);
// A symbolic icon for a system symbol name at `pixelSize`; decoration only
// (the control it sits in carries the name).
GtkWidget* makeSymbol(const std::string& symbol, int pixelSize, Classes classes = {});
// A horizontal row with `symbol` (none: null) and `label` centred in it;
// the look of the sheets' wide buttons.
GtkWidget* makeCentredRow(GtkWidget* symbol, GtkWidget* label, int spacing);
void setMargins(GtkWidget* widget, int top, int end, int bottom, int start);
GtkWidget* makeSpacer();
// The vertical scroll area every sheet and server screen puts its content
// in: no horizontal scrolling, no visible indicator.
GtkWidget* makeSheetScroll(GtkWidget* content);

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
