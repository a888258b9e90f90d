// Remote pictures for the screens: an http(s) address fetched and decoded
// into a texture, with a size cap and a deadline. Failures give null.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/remote_image.h"

namespace tirn::platform {
class HttpSession;
}

namespace tirn::screens {

class RemoteImageLoader {
 public:
  virtual ~RemoteImageLoader() = default;
  // Calls `done` on the main loop with the picture (or null) unless
  // `token` expired first.
  virtual void load(const std::string& address, std::weak_ptr<void> token,
                    std::function<void(GdkTexture*)> done) = 0;
};

// The loader over Tirn's own HTTP session (TLS verified, redirects only to
// http and https): at most 8 MiB within 15 s.
class HttpRemoteImageLoader final : public RemoteImageLoader {
 public:
  static constexpr platform::RemoteImageOptions kLimits{.maxBytes = 8 * 1024 * 1024,
                                                        .deadline = std::chrono::seconds(15)};
  // `session` must outlive the loader.
  explicit HttpRemoteImageLoader(platform::HttpSession& session) : session_(session) {}
  void load(const std::string& address, std::weak_ptr<void> token, std::function<void(GdkTexture*)> done) override;

 private:
  platform::HttpSession& session_;
};

}  // namespace tirn::screens
