/*
 * Keeps the posters a carousel pages through and the index of the current one, and derives a
 * card's layout from its poster. While started, a repeating timer calls tick(), which moves to the
 * next poster and wraps at the end; select() moves the index directly. An empty list is replaced
 * by the default posters, because the index arithmetic needs at least one entry.
 */
#include "app/screens/poster_carousel_model.h"

#include "app/home/home_links.h"

namespace tirn::screens {

PosterCarouselModel::PosterCarouselModel(Scheduler& scheduler) : scheduler_(scheduler) {
  displayed_ = services::defaultPosters();
}

void PosterCarouselModel::setPosters(const std::vector<AdminPoster>& posters) {
  displayed_ = posters.empty() ? services::defaultPosters() : posters;
  // A shorter list must not leave the index past its end.
  if (index_.get() >= displayed_.size()) index_.set(displayed_.size() - 1);
}

void PosterCarouselModel::select(std::size_t index) {
  // On an empty list, size() - 1 would wrap to a huge number. With three posters, select(7) lands
  // on 2.
  std::size_t clamped = std::min(index, displayed_.size() - 1);
  if (clamped != index_.get()) index_.set(clamped);
}

void PosterCarouselModel::tick() {
  if (displayed_.size() < 2) return;
  // With three posters the index runs 0, 1, 2 and back to 0.
  index_.set((index_.get() + 1) % displayed_.size());
}

void PosterCarouselModel::start() {
  // A running timer is kept, so a second start() neither restarts the period nor makes the pages
  // turn twice as often.
  if (!timer_) timer_ = scheduler_.every(kPagePeriod, [this] { tick(); });
}

void PosterCarouselModel::stop() { timer_.reset(); }

PosterCardLayout posterCardLayout(const AdminPoster& poster) {
  PosterCardLayout layout;
  // A place not listed here, or a size not listed below, leaves the defaults of PosterCardLayout
  // in force.
  if (poster.buttonPlace == "bottom_center") {
    layout.alignment = PosterAlignment::kBottomCenter;
  } else if (poster.buttonPlace == "bottom_right") {
    layout.alignment = PosterAlignment::kBottomTrailing;
  } else if (poster.buttonPlace == "top_right") {
    layout.alignment = PosterAlignment::kTopTrailing;
  }
  if (poster.buttonSize == "small") {
    layout.buttonTextSize = 11;
    layout.buttonHorizontalPadding = 10;
    layout.buttonVerticalPadding = 6;
  } else if (poster.buttonSize == "large") {
    layout.buttonTextSize = 14;
    layout.buttonHorizontalPadding = 20;
    layout.buttonVerticalPadding = 11;
  }
  layout.hasImageAddress = !poster.imageUrl.empty();
  layout.loadsImage = home::isWebImageAddress(poster.imageUrl);
  // The padding depends on an address being given, not on loadsImage: an address that
  // isWebImageAddress() rejects still gets 16.
  layout.textTrailingPadding = layout.hasImageAddress ? 16 : 110;
  layout.showsTitle = !poster.title.empty();
  layout.twoToneTitle = poster.title == "TAVIX Super App";
  layout.showsSubtitle = !poster.subtitle.empty();
  layout.showsButton = poster.showButton && !poster.buttonText.empty();
  return layout;
}

}  // namespace tirn::screens
