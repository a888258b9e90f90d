// TavixProfileStorage: the profile photo on disk, one JPEG file named
// "tavix_profile_avatar.jpg" in Tirn's data folder (the temporary folder
// when there is none). Every save replaces the whole file atomically (a
// temporary file renamed over it), so a reader sees the old photo or the new
// one, never half of one. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gobject_ptr.h"

namespace tirn::screens {

inline constexpr const char kAvatarFileName[] = "tavix_profile_avatar.jpg";

class TavixProfileStorage {
 public:
  TavixProfileStorage() = delete;

  // Computed afresh from the environment on every call.
  static std::string avatarPath();

  // The image in `bytes` (any format gdk-pixbuf reads), turned upright by
  // its orientation tag; none when the bytes are not an image.
  static platform::GObjectPtr<GdkPixbuf> decode(std::string_view bytes);

  // Scales `image` to at most 512 points on its longest side (never up;
  // `pixelScale` pixels per point), encodes it as JPEG at quality 86 and
  // writes the file. Returns the scaled image whenever it could be encoded,
  // also when the write failed (the file then keeps its old content).
  // Returns none and leaves the file alone for no image, an image without
  // area, or one that cannot be encoded.
  static platform::GObjectPtr<GdkPixbuf> saveAvatar(GdkPixbuf* image, double pixelScale = 1);

  // Deletes the file; a missing file is no error. Nothing is reported.
  static void clearAvatar();

  // The stored photo; none when there is no file or it is not an image.
  static platform::GObjectPtr<GdkPixbuf> loadAvatar();
};

}  // namespace tirn::screens
