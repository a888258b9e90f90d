// An image loader that never finds an image, for display tests that only
// show screens.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/screens/remote_image.h"

namespace tirn::testing {

class NoImages final : public screens::RemoteImageLoader {
 public:
  void load(const std::string&, std::weak_ptr<void>, std::function<void(GdkTexture*)> done) override { done(nullptr); }
};

}  // namespace tirn::testing
