// Services that do nothing, for display tests that only show screens: an
// image loader that never finds an image, and a profile hand-over that
// never starts one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/screens/remote_image.h"
#include "app/screens/screen_services.h"
#include "platform/published.h"

namespace tirn::testing {

class NoImages final : public screens::RemoteImageLoader {
 public:
  void load(const std::string&, std::weak_ptr<void>, std::function<void(GdkTexture*)> done) override { done(nullptr); }
};

class NoHandOver final : public screens::ProfileHandOver {
 public:
  void installWebClipProfile(const runtime::TirnPlatform&, std::function<void(bool)>) override {}
  void openIOSSettings() override {}
  platform::Published<bool>& showProfileGuide() override { return guide_; }

 private:
  platform::Published<bool> guide_{false};
};

}  // namespace tirn::testing
