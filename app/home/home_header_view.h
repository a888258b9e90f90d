// The hub's top header: logo, word mark and tag line, the shield badge
// (popups refused, switches to the Shield page), the notices bell with its
// unread dot, and the profile avatar with its status dot.
#pragma once

#include <gtk/gtk.h>

#include "app/home/home_model.h"

namespace tirn::home {

class HomeHeaderView {
 public:
  // The widget owns the view; `model` must outlive it.
  static GtkWidget* create(HomeModel& model);

 private:
  explicit HomeHeaderView(HomeModel& model);
  void update();

  HomeModel& model_;
  GtkWidget* root_;
  GtkWidget* blockedLabel_;
  GtkWidget* bellDot_;
  GtkWidget* avatar_;
  GtkWidget* avatarLabel_;
  GtkWidget* statusDot_;
  Subscription subscription_;
};

}  // namespace tirn::home
