// The workspaces' look: their tool buttons and the drawn "TavixOrb" glyph (a
// violet orb in cairo); their style rules are part of the application
// theme (tirn_theme.css). Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace tirn::home {

// Makes sure the application theme, which holds the workspaces' rules, is on
// `display` (the default display: the theme is installed there).
void installWorkspaceStyle(GdkDisplay* display);

// The orb glyph, `size` points square.
GtkWidget* tavixOrbNew(int size);
// Draws the orb filling the square at (x, y) of side `size`.
void drawTavixOrb(cairo_t* cr, double x, double y, double size);

// A button showing `child`, named `accessibleName` for screen readers and
// in its tooltip.
GtkWidget* iconButton(GtkWidget* child, const char* accessibleName, const char* cssClass);

}  // namespace tirn::home
