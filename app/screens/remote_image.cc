/*
 * Fetches a picture over HTTP and hands it on as a GTK texture that shares the decoded pixels. The
 * token is tested when the fetch ends, and if it has expired `done` is not called at all.
 */
#include "app/screens/remote_image.h"

#include <utility>

namespace tirn::screens {
namespace {

// A texture sharing the pixels of `image` (null gives null).
GdkTexture* textureOf(const platform::ImageSurface& image) {
  cairo_surface_t* surface = image.get();
  // Only ARGB32 matches the memory format given to the texture below; a surface in another format
  // gives null.
  if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return nullptr;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (width <= 0 || height <= 0) return nullptr;
  // The bytes keep the surface alive; GDK_MEMORY_DEFAULT is cairo's ARGB32
  // (premultiplied, native byte order).
  GBytes* bytes = g_bytes_new_with_free_func(cairo_image_surface_get_data(surface),
                                             static_cast<gsize>(stride) * static_cast<gsize>(height),
                                             reinterpret_cast<GDestroyNotify>(cairo_surface_destroy),
                                             cairo_surface_reference(surface));
  GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, static_cast<gsize>(stride));
  // The texture holds its own reference to the bytes, and they hold the surface, so the pixels are
  // freed last.
  g_bytes_unref(bytes);
  return texture;
}

}  // namespace

void HttpRemoteImageLoader::load(const std::string& address, std::weak_ptr<void> token,
                                 std::function<void(GdkTexture*)> done) {
  platform::fetchRemoteImage(
      session_, address,
      [token = std::move(token), done = std::move(done)](platform::ImageSurface image) {
        if (token.expired()) return;
        GdkTexture* texture = textureOf(image);
        done(texture);
        // The loader's reference ends here; a `done` that keeps the texture must take its own.
        if (texture) g_object_unref(texture);
      },
      kLimits);
}

}  // namespace tirn::screens
