// The poster carousel: paged poster cards that turn every 5 s while shown,
// with page dots, and the poster card itself (remote picture or the drawn
// background, title, subtitle and the call-to-action button).
#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/home/poster_carousel_model.h"
#include "app/screens/remote_image.h"

namespace tirn::home {

class PosterCarouselView {
 public:
  using ButtonTap = std::function<void(const std::string& link)>;

  // The widget owns the view. `scheduler` and `images` must outlive it.
  static PosterCarouselView* create(const std::vector<AdminPoster>& posters, ButtonTap onPosterButtonTap,
                                    screens::Scheduler& scheduler, screens::RemoteImageLoader& images);

  GtkWidget* widget() const { return root_; }
  void setPosters(const std::vector<AdminPoster>& posters);

 private:
  friend struct PosterCarouselViewProbe;
  PosterCarouselView(ButtonTap onTap, screens::Scheduler& scheduler, screens::RemoteImageLoader& images);
  void rebuild();
  void showIndex(bool animate);

  ButtonTap onTap_;
  screens::RemoteImageLoader& images_;
  PosterCarouselModel model_;
  GtkWidget* root_;
  AdwCarousel* carousel_;
  GtkWidget* dots_;
  bool following_ = false;
  platform::Subscription indexSubscription_;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// One poster's card; `onTap` gets the poster's button link.
GtkWidget* makePosterCard(const AdminPoster& poster, std::function<void(const std::string&)> onTap,
                          screens::RemoteImageLoader& images, std::weak_ptr<void> token);

}  // namespace tirn::home
