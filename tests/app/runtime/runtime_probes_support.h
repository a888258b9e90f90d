// What tests read of runtime objects beyond their calls.
#pragma once

#include <cstddef>
#include <mutex>

#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/mpris_media_remote.h"
#include "app/runtime/tirn_core_bridge.h"

namespace tirn::runtime {

struct CosmeticStyleCacheProbe {
  // The hosts stored.
  static std::size_t size(const CosmeticStyleCache& cache) { return cache.entries_.size(); }
};

struct MprisMediaRemoteProbe {
  static const platform::MprisPlayer& player(const MprisMediaRemote& remote) { return remote.player_; }
};

struct TirnCoreBridgeProbe {
  // The engine exists.
  static bool hasEngine(const TirnCoreBridge& bridge) {
    std::lock_guard<std::mutex> hold(bridge.engineLock_);
    return bridge.engine_ != nullptr;
  }
};

}  // namespace tirn::runtime
