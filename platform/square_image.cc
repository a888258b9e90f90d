#include "platform/square_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

#include "platform/gobject_ptr.h"

namespace tirn::platform {

std::optional<std::string> stretchedSquarePNG(std::string_view encoded, int side, const ImageLimits& limits) {
  if (encoded.empty() || encoded.size() > limits.maxBytes || side <= 0) return std::nullopt;
  GObjectPtr<GdkPixbufLoader> loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  struct Check {
    long long maxPixels;
    bool tooLarge = false;
    int decodedTo = 0;  // lowest row any decoded area reached
  } check{limits.maxPixels};
  // A picture cut short still "loads" (its header made the picture, the
  // rest stays blank), so completeness is judged by the rows the decoder
  // actually reported: every row must have been reached.
  g_signal_connect(loader.get(), "area-updated",
                   G_CALLBACK(+[](GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
                     auto* check = static_cast<Check*>(data);
                     check->decodedTo = std::max(check->decodedTo, y + height);
                   }),
                   &check);
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* loader, int w, int h, gpointer data) {
                     auto* check = static_cast<Check*>(data);
                     if (static_cast<long long>(w) * h > check->maxPixels || w <= 0 || h <= 0) {
                       check->tooLarge = true;
                       // A size of zero makes the decoder stop before it
                       // allocates the picture.
                       gdk_pixbuf_loader_set_size(loader, 0, 0);
                     }
                   }),
                   &check);
  GErrorPtr error;
  bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(encoded.data()),
                                         encoded.size(), error.out());
  GErrorPtr closeError;
  bool closed = gdk_pixbuf_loader_close(loader.get(), closeError.out());
  if (!written || !closed || check.tooLarge) return std::nullopt;
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (!decoded || check.decodedTo < gdk_pixbuf_get_height(decoded)) return std::nullopt;
  GObjectPtr<GdkPixbuf> square =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(decoded, side, side, GDK_INTERP_BILINEAR));
  if (!square) return std::nullopt;
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(square.get(), &buffer, &size, "png", nullptr, nullptr)) return std::nullopt;
  std::string png(buffer, size);
  g_free(buffer);
  return png;
}

std::string base64Encode(std::string_view bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string encoded(text);
  g_free(text);
  return encoded;
}

}  // namespace tirn::platform
