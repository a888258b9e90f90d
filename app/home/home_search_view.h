// The hub's search bar (filters as the user types; submitting opens a
// matching entry or loads the text in the browser) and its category chips.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/home/home_model.h"

namespace tirn::home {

class HomeSearchBar {
 public:
  static GtkWidget* create(HomeModel& model);

 private:
  explicit HomeSearchBar(HomeModel& model);
  void update();

  HomeModel& model_;
  GtkWidget* root_;
  GtkWidget* entry_;
  bool updating_ = false;
  Subscription subscription_;
};

class HomeCategoryChips {
 public:
  static GtkWidget* create(HomeModel& model);

 private:
  explicit HomeCategoryChips(HomeModel& model);
  void update();

  HomeModel& model_;
  GtkWidget* root_;
  std::vector<std::pair<std::string, GtkWidget*>> chips_;
  Subscription subscription_;
};

}  // namespace tirn::home
