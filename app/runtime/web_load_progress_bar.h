// WebLoadProgressBar: the thin load bar over a platform's page. It shows
// only while 0.01 < progress < 0.99: a 3-pixel strip as wide as its
// container, filled from the leading edge to progress (at least 8 %) with a
// violet gradient. It takes no input. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/published.h"

namespace tirn::runtime {

// The filled fraction of the width at `progress`; none when the bar is not
// shown.
std::optional<double> progressBarFill(double progress);

class WebLoadProgressBar {
 public:
  static constexpr int kHeight = 3;

  // Borrows `progress` (0 to 1), which must outlive the bar.
  explicit WebLoadProgressBar(platform::Published<double>& progress);
  ~WebLoadProgressBar();
  WebLoadProgressBar(const WebLoadProgressBar&) = delete;
  WebLoadProgressBar& operator=(const WebLoadProgressBar&) = delete;

  // The bar's widget (a reference of ours until it is placed).
  GtkWidget* widget() const { return area_; }

 private:
  static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  void follow(double progress);

  platform::Published<double>& progress_;
  GtkWidget* area_;
  platform::Subscription subscription_;
};

}  // namespace tirn::runtime
