// Path shapes the drawn views and rendered icons share.
#pragma once

#include <cairo.h>

namespace tirn::platform {

// Adds a rectangle with rounded corners to the current path, as a new
// sub-path; the radius is cut to half the shorter side.
void appendRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

}  // namespace tirn::platform
