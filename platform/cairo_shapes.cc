/*
 * Traces a rounded rectangle as four corner arcs; cairo adds the straight sides itself by joining
 * each arc to the next.
 */
#include "platform/cairo_shapes.h"

#include <algorithm>
#include <cmath>

namespace tirn::platform {

void appendRoundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
  const double r = std::min(radius, std::min(width, height) / 2);
  // Without this, a line would run from an existing current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace tirn::platform
