/*
 * Decides what the floating player does, while the home model decides which platform it holds.
 * Buttons and taps arrive at press(), which acts on the pool or the home model; a change of the
 * pause state or the position bumps `revision_`, which observers follow. Platform changes are
 * announced by the home model instead.
 */
#include "app/home/media_layer_model.h"

#include <utility>

#include "app/runtime/localized.h"

namespace tirn::home {

MediaLayerModel::MediaLayerModel(HomeModel& model, MediaPool& pool) : model_(model), pool_(pool) {
  // Starts from the platform already held, so the first notification does not count as a change.
  if (auto held = platform()) heldId_ = held->id;
  modelChanged_ = model_.observe([this] { followModel(); });
}

void MediaLayerModel::followModel() {
  std::optional<TirnPlatform> held = platform();
  std::optional<std::string> id = held ? std::optional<std::string>(held->id) : std::nullopt;
  if (id == heldId_) return;
  // One player: the page that leaves the layer for the other media
  // platform stops, instead of playing on unseen and unheard-of.
  std::optional<std::string> left = std::exchange(heldId_, id);
  // Paused here on a swap, from a to b. When the layer merely becomes empty nothing is paused
  // here; press() does that itself for kClose.
  if (left && id) pool_.pauseMedia(*left);
}

Frame MediaLayerModel::miniFrame(double layerWidth, double layerHeight) const {
  return miniPlayerFrame(layerWidth, layerHeight, !model_.selectedPlatform().has_value(), drag_.offset());
}

std::vector<MiniPlayerButton> MediaLayerModel::buttons() const {
  return {
      paused_ ? MiniPlayerButton{"play.fill", tr("Play"), false, MiniPlayerAction::kPlayPause}
              : MiniPlayerButton{"pause.fill", tr("Pause"), false, MiniPlayerAction::kPlayPause},
      {"pip.enter", tr("Picture in Picture"), false, MiniPlayerAction::kPictureInPicture},
      {"arrow.up.left.and.arrow.down.right", tr("Expand"), true, MiniPlayerAction::kExpand},
      {"xmark", tr("Close"), false, MiniPlayerAction::kClose},
  };
}

void MediaLayerModel::press(MiniPlayerAction action) {
  // A copy, so the id stays usable after kClose has released the platform.
  std::optional<TirnPlatform> held = platform();
  if (!held) return;
  switch (action) {
    case MiniPlayerAction::kPlayPause:
      // The layer's own toggle, not read from the page: the first press pauses, the second plays.
      paused_ = !paused_;
      if (paused_) {
        pool_.userPauseAllActiveMedia();
      } else {
        pool_.userPlayActiveMedia();
      }
      revision_.set(revision_.get() + 1);
      return;
    case MiniPlayerAction::kPictureInPicture:
      pool_.enterPiP(held->id);
      return;
    case MiniPlayerAction::kExpand:
      model_.openPlatform(*held);
      return;
    case MiniPlayerAction::kClose:
      model_.releaseMediaPlatform();
      drag_.reset();
      pool_.userPauseAllActiveMedia();
      pool_.setPipAppearance(false, held->id);
      pool_.remove(held->id);
      revision_.set(revision_.get() + 1);
      return;
  }
}

Subscription MediaLayerModel::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](int) { changed(); });
}

void MediaLayerModel::touchEnded(Offset translation) {
  if (drag_.touchEnded(translation) == MiniPlayerDrag::Outcome::kTap) {
    // Expanding goes through the home model, so no revision is bumped for it.
    press(MiniPlayerAction::kExpand);
    return;
  }
  revision_.set(revision_.get() + 1);
}

}  // namespace tirn::home
