// Drawings GTK 4.8's CSS cannot do, as small cairo widgets: text filled
// with a gradient, dashed rounded outlines with a given dash, and the logo.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tirn::screens {

struct Rgba {
  double red, green, blue, alpha = 1.0;
};

// `text` in `pointSize` at `weight` (a PangoWeight), filled with a linear
// gradient from the top-leading to the bottom-trailing corner.
GtkWidget* makeGradientText(const std::string& text, double pointSize, int weight, Rgba from, Rgba to);

// A rounded rectangle outline of the widget's size, `dash` long dashes and
// gaps, line width 1. Does not take input; meant as an overlay.
GtkWidget* makeDashedOutline(double radius, double dash, Rgba color);

// Tirn's logo, `size` square.
GtkWidget* makeAppLogo(int size);

}  // namespace tirn::screens
