// The hub's top header: logo, word mark and tag line, the shield badge
// (popups refused, switches to the Shield page), the notices bell with its
// unread dot, and the profile avatar with its status dot.
#pragma once

#include <gtk/gtk.h>

#include "app/home/home_model.h"
#include "app/screens/profile_avatar_view.h"
#include "app/screens/profile_state.h"

namespace tirn::home {

class HomeHeaderView {
 public:
  // The widget owns the view; `model` and `profile` (the photo and name;
  // null shows the model's stored name) must outlive it.
  static GtkWidget* create(HomeModel& model, screens::ProfileState* profile);

 private:
  HomeHeaderView(HomeModel& model, screens::ProfileState* profile);
  void update();

  HomeModel& model_;
  GtkWidget* root_;
  GtkWidget* blockedLabel_;
  GtkWidget* bellDot_;
  screens::ProfileState* profile_;
  screens::TavixProfileAvatarView avatar_{32};
  GtkWidget* statusDot_;
  Subscription subscription_;
  Subscription profileSubscription_;
};

}  // namespace tirn::home
