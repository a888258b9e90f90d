// The load indicator overlay laid over a platform's web view: the thin load
// bar on the top edge and, early in a load, the "Opening <name>..."
// capsule. It never takes input, so the page under it stays usable.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app/runtime/web_load_progress_bar.h"
#include "platform/published.h"

namespace tirn::screens {

class LoadIndicatorOverlay {
 public:
  // The widget owns the view; `progress` must outlive it.
  static LoadIndicatorOverlay* create(const std::string& platformName, platform::Published<double>& progress);

  GtkWidget* widget() const { return root_; }

 private:
  LoadIndicatorOverlay(const std::string& platformName, platform::Published<double>& progress);
  void update(double progress);

  GtkWidget* root_;
  std::unique_ptr<runtime::WebLoadProgressBar> bar_;
  GtkWidget* capsule_;
  platform::Subscription subscription_;
};

}  // namespace tirn::screens
