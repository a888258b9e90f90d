#include "platform/remote_image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libsoup/soup.h>

#include <string>
#include <vector>

#include "platform/gobject_ptr.h"
#include "platform/main_queue.h"
#include "platform/url.h"

namespace tirn::platform {
namespace {

constexpr gsize kReadChunk = 64 * 1024;

// Icons only: its own session until Tirn's shared HTTP session takes these
// requests over. libsoup verifies TLS certificates by default.
SoupSession* iconSession() {
  static SoupSession* session = soup_session_new_with_options("user-agent", "Tirn", "timeout", 20, nullptr);
  return session;
}

struct Request {
  RemoteImageCallback done;
  std::size_t maxBytes = 0;
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> stream;
  std::vector<unsigned char> body;
  guint deadline = 0;
};

void finish(Request* request, ImageSurface image) {
  if (request->deadline) g_source_remove(request->deadline);
  RemoteImageCallback done = std::move(request->done);
  delete request;
  done(std::move(image));
}

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
  if (!chunk) return finish(request, nullptr);
  gsize size = 0;
  const auto* bytes = static_cast<const unsigned char*>(g_bytes_get_data(chunk, &size));
  if (size == 0) {
    g_bytes_unref(chunk);
    return finish(request, decodeImage(request->body.data(), request->body.size()));
  }
  if (request->body.size() + size > request->maxBytes) {
    g_bytes_unref(chunk);
    return finish(request, nullptr);
  }
  request->body.insert(request->body.end(), bytes, bytes + size);
  g_bytes_unref(chunk);
  g_input_stream_read_bytes_async(request->stream.get(), kReadChunk, G_PRIORITY_DEFAULT,
                                  request->cancellable.get(), onRead, request);
}

void onSent(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, nullptr);
  if (!stream) return finish(request, nullptr);
  request->stream = GObjectPtr<GInputStream>::adopt(stream);
  const guint status = soup_message_get_status(request->message.get());
  if (status < 200 || status > 299) return finish(request, nullptr);
  g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, request->cancellable.get(), onRead,
                                  request);
}

gboolean onDeadline(gpointer data) {
  auto* request = static_cast<Request*>(data);
  request->deadline = 0;
  // The pending read or send then fails and finishes the request.
  g_cancellable_cancel(request->cancellable.get());
  return G_SOURCE_REMOVE;
}

void premultiplyInto(GdkPixbuf* pixbuf, cairo_surface_t* surface) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int inStride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
  cairo_surface_flush(surface);
  unsigned char* out = cairo_image_surface_get_data(surface);
  const int outStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out + y * outStride);
    for (int x = 0; x < width; ++x) {
      const guchar* p = in + y * inStride + x * channels;
      const uint32_t a = hasAlpha ? p[3] : 255;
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
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3) {
    return nullptr;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  premultiplyInto(pixbuf, surface);
  return adoptImageSurface(surface);
}

void fetchRemoteImage(const std::string& url, RemoteImageCallback done, RemoteImageOptions options) {
  const std::optional<Url> parsed = Url::parse(url);
  const bool web = parsed && (parsed->scheme() == "http" || parsed->scheme() == "https") && parsed->host() &&
                   !parsed->host()->empty();
  SoupMessage* message = web ? soup_message_new("GET", url.c_str()) : nullptr;
  if (!message) {
    postToMain([done = std::move(done)] { done(nullptr); });
    return;
  }
  auto* request = new Request();
  request->done = std::move(done);
  request->maxBytes = options.maxBytes;
  request->message = GObjectPtr<SoupMessage>::adopt(message);
  request->deadline = g_timeout_add_seconds(static_cast<guint>(options.deadline.count()), onDeadline, request);
  soup_session_send_async(iconSession(), message, G_PRIORITY_DEFAULT, request->cancellable.get(), onSent, request);
}

}  // namespace tirn::platform
