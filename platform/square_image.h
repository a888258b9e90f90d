// Downloaded images made into a square icon: decoded with gdk-pixbuf (any
// format it reads), stretched over the whole square without keeping the
// aspect ratio, and encoded as PNG. Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tirn::platform {

struct ImageLimits {
  std::size_t maxBytes = 4 * 1024 * 1024;
  // Width times height of the encoded image; a larger one is not decoded
  // (a small file can announce a huge picture).
  long long maxPixels = 4096LL * 4096LL;
};

// PNG bytes of `encoded` stretched to `side` x `side` pixels; none when the
// bytes are no image, are cut short, or exceed `limits`.
std::optional<std::string> stretchedSquarePNG(std::string_view encoded, int side, const ImageLimits& limits = {});

// Base64 without line breaks.
std::string base64Encode(std::string_view bytes);

}  // namespace tirn::platform
