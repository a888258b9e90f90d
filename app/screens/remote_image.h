// Remote pictures for the screens: an http(s) address fetched and decoded
// into a texture, with a size cap and a deadline. Failures give null.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

namespace tirn::screens {

class RemoteImageLoader {
 public:
  virtual ~RemoteImageLoader() = default;
  // Calls `done` on the main loop with the picture (or null) unless
  // `token` expired first.
  virtual void load(const std::string& address, std::weak_ptr<void> token,
                    std::function<void(GdkTexture*)> done) = 0;
};

// The loader over libsoup: http and https only, at most 8 MiB within 15 s.
RemoteImageLoader& defaultRemoteImageLoader();

}  // namespace tirn::screens
