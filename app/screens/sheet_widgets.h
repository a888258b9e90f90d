// Small builders the sheets and server screens share: labels in the
// screens' text styles, symbol images, plain buttons whose label draws
// itself, and the accessible names they carry. Main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include <gtk/gtk.h>

#include "app/runtime/localized.h"

namespace tirn::screens {

// Adds every class in `classes` to `widget`; returns `widget`.
GtkWidget* withClasses(GtkWidget* widget, std::initializer_list<const char*> classes);

struct LabelOptions {
  bool wrap = true;
  float xalign = 0;            // 0 leading, 0.5 centred
  bool centreLines = false;    // wrapped lines centred
  bool selectable = false;
};
GtkWidget* makeLabel(const std::string& text, std::initializer_list<const char*> classes, LabelOptions options = {});

// The image of a system symbol name, at `pixelSize`.
GtkWidget* makeSymbol(const char* symbol, int pixelSize, std::initializer_list<const char*> classes = {});

// Calls `action` on every click; the function lives as long as the button.
void onClicked(GtkWidget* button, std::function<void()> action);

// A button whose content is `child`, in the plain style (the content draws
// the look), named `accessibleName` for screen readers.
GtkWidget* makePlainButton(GtkWidget* child, const std::string& accessibleName, std::function<void()> action);

// A horizontal row: an optional symbol and a text, centred; for the wide
// buttons of the sheets.
GtkWidget* makeSymbolTextRow(const char* symbol, int symbolSize, const std::string& text,
                             std::initializer_list<const char*> textClasses, int spacing);

void setAccessibleLabel(GtkWidget* widget, const std::string& label);

// The vertical scroll area every sheet and server screen puts its content
// in: no horizontal scrolling, no visible indicator.
GtkWidget* makeSheetScroll(GtkWidget* content);

}  // namespace tirn::screens

