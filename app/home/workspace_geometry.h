// Geometry of the workspaces' floating controls, free of widgets: the
// app-mode orb (tap versus drag, its clamps) and the media mini player (its
// frame, its drag). Points are the window's logical pixels; offsets grow
// rightwards and downwards.
#pragma once

#include <string_view>

namespace tirn::home {

struct Offset {
  double x = 0;
  double y = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// --- The orb ---

inline constexpr double kOrbSize = 48;
inline constexpr double kOrbTrailingMargin = 12;
inline constexpr double kOrbMinX = 8;
// A touch that moves less than this is a tap.
inline constexpr double kOrbDragMinimumDistance = 6;
inline constexpr Offset kInitialPillOffset{280, 220};

// How far the orb may go in a workspace of the given size: `maxX` from the
// leading edge, `limitY` up or down from the vertical centre.
struct OrbLimits {
  double maxX = 0;
  double limitY = 0;
  friend bool operator==(const OrbLimits&, const OrbLimits&) = default;
};
OrbLimits orbLimits(double width, double height);
Offset clampOrbOffset(Offset offset, OrbLimits limits);

// The orb's resting place (shared by every workspace for the life of the
// home screen) and the drag in progress.
class OrbPlacement {
 public:
  Offset pillOffset() const { return pillOffset_; }
  bool isDragging() const { return dragging_; }
  // Where the orb is drawn: its leading edge from the workspace's leading
  // edge, its centre from the workspace's vertical centre.
  Offset orbOffset(OrbLimits limits) const;

  void touchBegan();
  // `translation` is measured from where the touch began.
  void touchMoved(Offset translation);
  enum class Outcome { kTap, kDrag };
  // A tap leaves the orb where it was; a drag leaves it where the finger
  // did, inside `limits`.
  Outcome touchEnded(Offset translation, OrbLimits limits);

 private:
  // Reads its state for tests (tests/app/home/home_probes_support.h).
  friend struct OrbPlacementProbe;

  Offset pillOffset_ = kInitialPillOffset;
  Offset translation_;
  bool dragging_ = false;
};

// --- The mini player ---

inline constexpr double kMiniContentWidth = 320;
inline constexpr double kMiniContentHeight = 180;
inline constexpr double kMiniScale = 0.6;
inline constexpr double kMiniWidth = 192;
inline constexpr double kMiniHeight = 108;
inline constexpr double kMiniTrailingMargin = 12;
inline constexpr double kMiniBottomMarginOverHub = 76;
inline constexpr double kMiniBottomMarginOverWorkspace = 16;
inline constexpr double kMiniDragMinimumDistance = 10;
inline constexpr double kMiniMinX = -180;
inline constexpr double kMiniMinY = -460;

struct Frame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// The player's frame in a layer of the given size, moved by `offset`.
Frame miniPlayerFrame(double layerWidth, double layerHeight, bool hubShown, Offset offset);
Offset clampMiniOffset(Offset offset);

// The player's offset from its resting corner. Each drag is measured from
// where it began and starts from where the last one left the player.
class MiniPlayerDrag {
 public:
  Offset offset() const { return offset_; }
  void touchBegan();
  void touchMoved(Offset translation);
  enum class Outcome { kTap, kDrag };
  Outcome touchEnded(Offset translation);
  void reset();

 private:
  Offset offset_;
  Offset atStart_;
  bool dragging_ = false;
};

}  // namespace tirn::home
