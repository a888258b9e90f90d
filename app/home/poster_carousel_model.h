// The poster carousel's pages and the layout of one poster card. The
// carousel shows the configuration's posters (the default ones when there
// are none), pages on its own every 5 s while shown, and keeps its index in
// range whenever the list changes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/signed_config.h"
#include "app/screens/scheduler.h"
#include "platform/published.h"

namespace tirn::home {

using services::AdminPoster;

class PosterCarouselModel {
 public:
  static constexpr std::chrono::milliseconds kPagePeriod{5000};

  explicit PosterCarouselModel(screens::Scheduler& scheduler);

  void setPosters(const std::vector<AdminPoster>& posters);
  const std::vector<AdminPoster>& displayed() const { return displayed_; }
  std::size_t currentIndex() const { return index_.get(); }
  bool showsDots() const { return displayed_.size() >= 2; }

  // A swipe or a dot chose a page; out-of-range pages are clamped.
  void select(std::size_t index);
  // One timer tick: the next page, the first after the last.
  void tick();
  // The timer runs only while the carousel is on screen.
  void start();
  void stop();

  platform::Published<std::size_t>& index() { return index_; }

 private:
  screens::Scheduler& scheduler_;
  std::vector<AdminPoster> displayed_;
  platform::Published<std::size_t> index_{0};
  std::unique_ptr<screens::Scheduler::Handle> timer_;
};

enum class PosterAlignment { kBottomLeading, kBottomCenter, kBottomTrailing, kTopTrailing };

struct PosterCardLayout {
  PosterAlignment alignment = PosterAlignment::kBottomLeading;
  int buttonTextSize = 12;
  int buttonHorizontalPadding = 14;
  int buttonVerticalPadding = 8;
  int textTrailingPadding = 16;
  bool showsTitle = false;
  bool twoToneTitle = false;  // "TAVIX" white, "Super App" violet
  bool showsSubtitle = false;
  bool showsButton = false;
  bool hasImageAddress = false;  // an address is given: the dim layer lies over the background
  bool loadsImage = false;       // ... and it is an http(s) address the card may load
};

PosterCardLayout posterCardLayout(const AdminPoster& poster);

}  // namespace tirn::home
