// The Shield page's four status cards: account, privacy, DNS shield and
// updates. They show the services' published state and hand taps to the
// model.
#pragma once

#include <gtk/gtk.h>

#include "app/home/home_model.h"
#include "platform/gobject_ptr.h"

namespace tirn::home {

class HomeCardsView {
 public:
  static GtkWidget* create(HomeModel& model);

 private:
  explicit HomeCardsView(HomeModel& model);
  GtkWidget* accountCard();
  GtkWidget* privacyCard();
  GtkWidget* dnsCard();
  GtkWidget* updateCard();
  void update();
  // Puts the DNS switch (handle, track, accessible state) on the shield's
  // published state.
  void showShieldState();

  HomeModel& model_;
  GtkWidget* root_;
  GtkWidget* accountIcon_;
  GtkWidget* accountTitle_;
  GtkWidget* accountDetail_;
  GtkWidget* accountButton_;
  GtkWidget* accountButtonLabel_;
  GtkWidget* dnsIcon_;
  GtkWidget* dnsStatus_;
  GtkWidget* dnsSwitch_;
  GtkWidget* updateHeadline_;
  GtkWidget* updateStatus_;
  GtkWidget* checkLabel_;
  GtkWidget* copyLabel_;
  bool updating_ = false;
  platform::SourceHandle switchSync_;
  Subscription subscription_;
};

}  // namespace tirn::home
