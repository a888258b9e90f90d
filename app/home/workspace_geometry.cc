/*
 * Places the orb and the mini player and tells taps from drags. Both take touchBegan, touchMoved
 * and touchEnded in that order, and a touch that has once passed the minimum distance stays a drag
 * even if the finger returns. The orb is clamped whenever it is drawn; the mini player is clamped
 * only when the drag ends.
 */
#include "app/home/workspace_geometry.h"

#include <algorithm>
#include <cmath>

namespace tirn::home {
namespace {

bool beyond(Offset translation, double distance) { return std::hypot(translation.x, translation.y) >= distance; }

}  // namespace

OrbLimits orbLimits(double width, double height) {
  // A 400 by 800 workspace gives maxX 400 - 48 - 12 = 340 and limitY 320. The lower bounds of 12
  // and 120 keep the range from turning inside out in a tiny one.
  return {std::max(width - kOrbSize - kOrbTrailingMargin, kOrbTrailingMargin), std::max(0.4 * height, 120.0)};
}

Offset clampOrbOffset(Offset offset, OrbLimits limits) {
  return {std::min(limits.maxX, std::max(offset.x, kOrbMinX)), std::min(limits.limitY, std::max(-limits.limitY, offset.y))};
}

Offset OrbPlacement::orbOffset(OrbLimits limits) const {
  return clampOrbOffset({pillOffset_.x + translation_.x, pillOffset_.y + translation_.y}, limits);
}

void OrbPlacement::touchBegan() {
  dragging_ = false;
  translation_ = {};
}

void OrbPlacement::touchMoved(Offset translation) {
  if (!dragging_ && !beyond(translation, kOrbDragMinimumDistance)) return;
  dragging_ = true;
  translation_ = translation;
}

OrbPlacement::Outcome OrbPlacement::touchEnded(Offset translation, OrbLimits limits) {
  // The last position counts too, so a touch that ends far away without an earlier move is still a
  // drag.
  touchMoved(translation);
  const bool wasDrag = dragging_;
  // Storing the clamped place makes the next drag start where the orb is seen: at maxX 340, 280 +
  // 100 is kept as 340.
  if (wasDrag) pillOffset_ = clampOrbOffset({pillOffset_.x + translation_.x, pillOffset_.y + translation_.y}, limits);
  translation_ = {};
  dragging_ = false;
  return wasDrag ? Outcome::kDrag : Outcome::kTap;
}

Frame miniPlayerFrame(double layerWidth, double layerHeight, bool hubShown, Offset offset) {
  const double bottom = hubShown ? kMiniBottomMarginOverHub : kMiniBottomMarginOverWorkspace;
  return {layerWidth - kMiniTrailingMargin - kMiniWidth + offset.x, layerHeight - bottom - kMiniHeight + offset.y,
          kMiniWidth, kMiniHeight};
}

Offset clampMiniOffset(Offset offset) {
  // Zero is the resting corner, so the player only goes left and up from it: {30, -500} becomes
  // {0, -460}.
  return {std::clamp(offset.x, kMiniMinX, 0.0), std::clamp(offset.y, kMiniMinY, 0.0)};
}

void MiniPlayerDrag::touchBegan() {
  dragging_ = false;
  atStart_ = offset_;
}

void MiniPlayerDrag::touchMoved(Offset translation) {
  if (!dragging_ && !beyond(translation, kMiniDragMinimumDistance)) return;
  dragging_ = true;
  offset_ = {atStart_.x + translation.x, atStart_.y + translation.y};
}

MiniPlayerDrag::Outcome MiniPlayerDrag::touchEnded(Offset translation) {
  touchMoved(translation);
  const bool wasDrag = dragging_;
  if (wasDrag) offset_ = clampMiniOffset(offset_);
  dragging_ = false;
  return wasDrag ? Outcome::kDrag : Outcome::kTap;
}

void MiniPlayerDrag::reset() {
  offset_ = {};
  atStart_ = {};
  dragging_ = false;
}

}  // namespace tirn::home
