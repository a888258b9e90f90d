/*
 * Turns picked bytes into the stored avatar and back: decode gives an upright image, saveAvatar
 * shrinks it, flattens transparency, encodes it and writes the file, and loadAvatar runs that file
 * through the same decode. Failures come back as an empty pointer, and no state is held between
 * calls.
 */
#include "app/screens/profile_storage.h"

#include <cmath>

#include <glib/gstdio.h>

#include "app/screens/profile_photo_model.h"
#include "platform/app_directories.h"

namespace tirn::screens {
namespace {

constexpr const char kJpegQuality[] = "86";
// Transparent parts of a picked image are laid on the sheets' background
// colour, since JPEG keeps no transparency.
constexpr guint32 kFlattenColour = 0x0a0817;

}  // namespace

std::string TavixProfileStorage::avatarPath() {
  std::string folder = platform::AppDirectories::fromEnvironment().data;
  if (folder.empty()) folder = g_get_tmp_dir();
  return folder + "/" + kAvatarFileName;
}

platform::GObjectPtr<GdkPixbuf> TavixProfileStorage::decode(std::string_view bytes) {
  if (bytes.empty()) return {};
  platform::GObjectPtr<GdkPixbufLoader> loader = platform::GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  platform::GErrorPtr error;
  bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                         error.out());
  // The loader has to be closed even after a failed write. In that case `error` is already filled,
  // and a GError must not be set twice, so the close gets null.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? error.out() : nullptr);
  if (!written || !closed) return {};
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!decoded || gdk_pixbuf_get_width(decoded) <= 0 || gdk_pixbuf_get_height(decoded) <= 0) return {};
  // The loader owns `decoded`; this call returns a reference of its own, turned or not, so the
  // result is adopted and outlives the loader.
  GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(decoded);
  return platform::GObjectPtr<GdkPixbuf>::adopt(upright);
}

platform::GObjectPtr<GdkPixbuf> TavixProfileStorage::saveAvatar(GdkPixbuf* image, double pixelScale) {
  if (!image) return {};
  // Written as a negated test so that NaN, which fails every ordering comparison, also falls back
  // to 1.
  if (!(pixelScale > 0) || !std::isfinite(pixelScale)) pixelScale = 1;
  int width = gdk_pixbuf_get_width(image);
  int height = gdk_pixbuf_get_height(image);
  // The image's pixels count as points at the given scale.
  auto target = avatarTargetSize(width / pixelScale, height / pixelScale);
  if (!target) return {};
  // Back from points to pixels: 4000 x 3000 at scale 2 is 2000 x 1500 points, limited to 512 x
  // 384, and stored as 1024 x 768. The lower bound matters at scales below 0.5, where a side of 1
  // point would round to 0 pixels.
  int targetWidth = std::max(1, static_cast<int>(std::lround(target->width * pixelScale)));
  int targetHeight = std::max(1, static_cast<int>(std::lround(target->height * pixelScale)));

  platform::GObjectPtr<GdkPixbuf> scaled;
  if (gdk_pixbuf_get_has_alpha(image)) {
    // Both check colours are the same, so the checkerboard becomes one flat background.
    scaled = platform::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_composite_color_simple(
        image, targetWidth, targetHeight, GDK_INTERP_BILINEAR, 255, 1, kFlattenColour, kFlattenColour));
  } else {
    scaled = platform::GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(image, targetWidth, targetHeight, GDK_INTERP_BILINEAR));
  }
  if (!scaled) return {};

  gchar* buffer = nullptr;
  gsize size = 0;
  platform::GErrorPtr error;
  if (!gdk_pixbuf_save_to_buffer(scaled.get(), &buffer, &size, "jpeg", error.out(), "quality", kJpegQuality,
                                 nullptr) ||
      size == 0) {
    g_free(buffer);
    return {};
  }
  platform::GCharPtr data(buffer);
  // When this is false nothing is written, yet the scaled image is still returned.
  if (platform::AppDirectories::fromEnvironment().ensureExist()) {
    platform::GErrorPtr writeError;
    std::string path = avatarPath();
    // A failed write keeps the old file; the caller still shows the new photo.
    if (!g_file_set_contents_full(path.c_str(), data.get(), static_cast<gssize>(size),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, writeError.out()))
      g_warning("profile photo not stored at %s: %s", path.c_str(), writeError.message().c_str());
  }
  return scaled;
}

void TavixProfileStorage::clearAvatar() { g_remove(avatarPath().c_str()); }

platform::GObjectPtr<GdkPixbuf> TavixProfileStorage::loadAvatar() {
  gchar* contents = nullptr;
  gsize length = 0;
  // No error is collected: a missing or unreadable file simply means no photo.
  if (!g_file_get_contents(avatarPath().c_str(), &contents, &length, nullptr)) return {};
  platform::GCharPtr owned(contents);
  return decode(std::string_view(contents, length));
}

}  // namespace tirn::screens
