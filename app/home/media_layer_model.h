// The persistent media layer, free of widgets: which media platform it
// holds, whether it fills the screen or floats as the mini player, the
// mini player's frame, drag and buttons. One instance lives as long as the
// home screen, so the player's position and its play/pause state carry
// over from one mini player to the next. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/home/home_model.h"
#include "app/home/media_pool.h"
#include "app/home/workspace_geometry.h"

namespace tirn::home {

enum class MiniPlayerAction { kPlayPause, kPictureInPicture, kExpand, kClose };

struct MiniPlayerButton {
  std::string symbol;
  std::string accessibleName;
  bool accent = false;  // purple background; otherwise dark
  MiniPlayerAction action;
  friend bool operator==(const MiniPlayerButton&, const MiniPlayerButton&) = default;
};

class MediaLayerModel {
 public:
  // Borrows both; they must outlive this.
  MediaLayerModel(HomeModel& model, MediaPool& pool);
  MediaLayerModel(const MediaLayerModel&) = delete;
  MediaLayerModel& operator=(const MediaLayerModel&) = delete;

  std::optional<TirnPlatform> platform() const { return model_.mediaLayerPlatform(); }
  bool isFullScreen() const { return platform() && model_.mediaLayerIsFullScreen(); }
  bool isMini() const { return platform() && !model_.mediaLayerIsFullScreen(); }
  // The mini player's frame in a layer of the given size.
  Frame miniFrame(double layerWidth, double layerHeight) const;
  std::vector<MiniPlayerButton> buttons() const;

  // Told after the player's own state (paused, position) changed.
  [[nodiscard]] Subscription observe(std::function<void()> changed);

  void press(MiniPlayerAction action);
  // A touch on the player: a tap expands it, a drag moves it.
  void touchBegan() { drag_.touchBegan(); }
  void touchMoved(Offset translation) { drag_.touchMoved(translation); }
  void touchEnded(Offset translation);

 private:
  // Reads its state for tests (tests/app/home/home_probes_support.h).
  friend struct MediaLayerModelProbe;

  void followModel();

  HomeModel& model_;
  MediaPool& pool_;
  MiniPlayerDrag drag_;
  bool paused_ = false;
  std::optional<std::string> heldId_;
  Subscription modelChanged_;
  platform::Published<int> revision_{0};
};

}  // namespace tirn::home
