// The profile photo's geometry and the avatar's choices, without a display:
// the size a picked photo is stored at, the monogram's initial, the outline
// width, which of photo, monogram and provider mark the avatar shows, and
// which of several overlapping photo picks may still land.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tirn::screens {

// Longest side of a stored photo, in points.
inline constexpr double kAvatarMaxSide = 512;

struct AvatarSize {
  double width = 0;   // points
  double height = 0;  // points
  bool operator==(const AvatarSize&) const = default;
};

// The size a `width` x `height` photo is stored at: scaled down to 512 points
// on its longest side (never up), both sides by the same factor, neither side
// below 1 point. None for an image without area (a side of 0 or less): such
// an image is not a photo, and storing it would replace the user's photo
// with a blank pixel.
std::optional<AvatarSize> avatarTargetSize(double width, double height);

// The monogram of `displayName`: its first user-perceived character after
// trimming white space and line breaks, upper-cased (which may give more than
// one letter, as "ß" gives "SS"). Empty when nothing is left after trimming.
std::string avatarInitial(std::string_view displayName);

// The outline's line width for an avatar of `size` points.
double avatarOutlineWidth(double size);

enum class AvatarContent { kPhoto, kMonogram, kProviderMark };
AvatarContent avatarContent(bool hasPhoto, std::string_view displayName);

// Photo picks may overlap (a large file still decoding when the user picks
// again, or removes the photo). Each pick or removal takes a ticket; only the
// holder of the newest ticket may write the file and set the shown photo, so
// the newest action wins on disk and on screen whatever order the work
// finishes in.
class LatestPick {
 public:
  using Ticket = std::uint64_t;
  // A new pick or removal starts; every earlier ticket is stale from now on.
  Ticket begin() { return ++newest_; }
  bool isCurrent(Ticket ticket) const { return ticket == newest_; }

 private:
  Ticket newest_ = 0;
};

}  // namespace tirn::screens
