// The hub's bottom bar: the Home, Apps and Shield tabs and the Browser
// button, which opens the stored browser entry.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/home/home_model.h"

namespace tirn::home {

class HomeBottomBar {
 public:
  static GtkWidget* create(HomeModel& model);

 private:
  explicit HomeBottomBar(HomeModel& model);
  GtkWidget* tabButton(const char* id, const char* title, const char* icon);
  void update();

  HomeModel& model_;
  GtkWidget* root_;
  std::vector<std::pair<std::string, GtkWidget*>> tabs_;
  Subscription subscription_;
};

}  // namespace tirn::home
