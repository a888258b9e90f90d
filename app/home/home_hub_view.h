// The home hub: the top header, the scrolling page chosen by the bottom
// bar's tab (Home: posters, search, chips, Popular Apps, More Web Services;
// Apps: search, chips, the catalog grid; any other tab: the Shield cards),
// and the bottom bar.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/home/home_model.h"
#include "app/home/poster_carousel_view.h"
#include "app/runtime/remote_icon_cache.h"
#include "app/screens/profile_state.h"
#include "app/screens/remote_image.h"

namespace tirn::home {

class HomeHubView {
 public:
  // The widget owns the view; the model, scheduler, loader and icon cache
  // must outlive it.
  static HomeHubView* create(HomeModel& model, Scheduler& scheduler, screens::RemoteImageLoader& images,
                             runtime::RemoteIconCache& icons, screens::ProfileState* profile);

  GtkWidget* widget() const { return root_; }
  // The carousel on the Home page, or null while another page shows.
  PosterCarouselView* carousel() const { return carousel_; }

 private:
  HomeHubView(HomeModel& model, Scheduler& scheduler, screens::RemoteImageLoader& images,
              runtime::RemoteIconCache& icons, screens::ProfileState* profile);
  GtkWidget* homePage();
  GtkWidget* appsPage();
  void update();
  void showPage();
  void rebuildLists();

  HomeModel& model_;
  Scheduler& scheduler_;
  screens::RemoteImageLoader& images_;
  runtime::RemoteIconCache& icons_;
  GtkWidget* root_;
  GtkWidget* pages_;
  GtkWidget* homePage_;
  GtkWidget* appsPage_;
  GtkWidget* shieldPage_;
  GtkWidget* scroller_;
  GtkWidget* carouselSlot_;
  PosterCarouselView* carousel_ = nullptr;
  GtkWidget* popularList_;
  GtkWidget* strip_;
  GtkWidget* grid_;
  std::string shownPage_;
  std::vector<TirnPlatform> shownFiltered_;
  std::vector<TirnPlatform> shownStored_;
  bool listsBuilt_ = false;
  Subscription subscription_;
};

}  // namespace tirn::home
