// Remote images for icons: an http or https address fetched through Tirn's
// own HTTP session (TLS verified, redirects only to http/https, a deadline
// and a body cap) and decoded by gdk-pixbuf into a cairo image surface.
//
// Main thread: fetchRemoteImage() is called there and its callback runs on
// the main loop exactly once, always later (never inside the call), also for
// an address refused at once.
#pragma once

#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tirn::platform {

// A shared cairo image surface (ARGB32, premultiplied).
using ImageSurface = std::shared_ptr<cairo_surface_t>;
// Takes over one reference of `surface` (null gives null).
ImageSurface adoptImageSurface(cairo_surface_t* surface);

class HttpSession;

struct RemoteImageOptions {
  std::size_t maxBytes = 8 * 1024 * 1024;  // a larger body fails the load
  std::chrono::milliseconds deadline{20000};  // for the whole request
};

// The image, or null when the address is not http(s), the request failed,
// the status was not 2xx, the body exceeded the cap, or it was no image.
using RemoteImageCallback = std::function<void(ImageSurface image)>;

void fetchRemoteImage(HttpSession& session, const std::string& url, RemoteImageCallback done,
                      RemoteImageOptions options = {});

// Decodes image file bytes (PNG, JPEG, SVG, ...); null when they are none.
ImageSurface decodeImage(const void* data, std::size_t size);

}  // namespace tirn::platform
