/*
 * Turns downloaded bytes into a cairo surface. A fetch hands its response body to the decoder,
 * which lets gdk-pixbuf parse it, checks the pixel layout and converts the pixels into a new
 * surface owned by a shared pointer. A failure at any of these stages ends as a null image, so
 * callers have a single case to handle.
 */
#include "platform/remote_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <variant>

#include "platform/gobject_ptr.h"
#include "platform/http_session.h"

namespace tirn::platform {
namespace {

// Converts RGB or RGBA bytes to cairo's ARGB32: one native-endian 32-bit word per pixel, alpha on
// top, colours already multiplied by alpha. The surface must have the pixbuf's size, since the
// loops are bounded by the pixbuf alone.
void premultiplyInto(GdkPixbuf* pixbuf, cairo_surface_t* surface) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int inStride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
  // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* out = cairo_image_surface_get_data(surface);
  const int outStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out + y * outStride);
    for (int x = 0; x < width; ++x) {
      // Rows may be padded, so each image is stepped by its own stride.
      const guchar* p = in + y * inStride + x * channels;
      const uint32_t a = hasAlpha ? p[3] : 255;
      // Adding 127 rounds to nearest: c = 200, a = 200 gives 40127 / 255 = 157, where plain
      // division gives 156.
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

ImageSurface adoptImageSurface(cairo_surface_t* surface) {
  if (!surface) return nullptr;
  return ImageSurface(surface, cairo_surface_destroy);
}

ImageSurface decodeImage(const void* data, std::size_t size) {
  if (!data || size == 0) return nullptr;
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  const bool written = gdk_pixbuf_loader_write(loader.get(), static_cast<const guchar*>(data), size, nullptr);
  // Closed in every case, so that a loader left half-fed does not warn.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  if (!written || !closed) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  // premultiplyInto reads three or four single-byte channels per pixel, so other layouts are
  // refused here.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3) {
    return nullptr;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  // On failure cairo returns an error surface, not null, hence the status check.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // The pixels are copied while the loader, which owns the pixbuf, is still alive.
  premultiplyInto(pixbuf, surface);
  return adoptImageSurface(surface);
}

void fetchRemoteImage(HttpSession& session, const std::string& url, RemoteImageCallback done,
                      RemoteImageOptions options) {
  const HttpRequestOptions request{options.maxBytes, options.deadline};
  // The callback must come whatever happens to the caller's view: the
  // request runs to its end (or deadline) on its own.
  session
      .get(url, request,
           [done = std::move(done)](HttpResult result) {
             const auto* response = std::get_if<HttpResponse>(&result);
             if (!response || !response->succeeded()) return done(nullptr);
             done(decodeImage(response->body.data(), response->body.size()));
           })
      .forget();
}

}  // namespace tirn::platform
