// What tests read of the core bridge beyond its calls. Apart from the other
// runtime probes: the bridge's own test program sees the core and nothing of
// the platform.
#pragma once

#include <mutex>

#include "app/runtime/tirn_core_bridge.h"

namespace tirn::runtime {

struct TirnCoreBridgeProbe {
  // The engine exists.
  static bool hasEngine(const TirnCoreBridge& bridge) {
    std::lock_guard<std::mutex> hold(bridge.engineLock_);
    return bridge.engine_ != nullptr;
  }
};

}  // namespace tirn::runtime
