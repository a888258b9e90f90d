// What tests read of runtime objects beyond their calls.
#pragma once

#include <cstddef>

#include "app/runtime/cosmetic_style_cache.h"
#include "app/runtime/mpris_media_remote.h"
#include "app/runtime/remote_icon_cache.h"
#include "tests/app/runtime/tirn_core_bridge_probe_support.h"

namespace tirn::runtime {

struct CosmeticStyleCacheProbe {
  // The hosts stored.
  static std::size_t size(const CosmeticStyleCache& cache) { return cache.entries_.size(); }
};

struct MprisMediaRemoteProbe {
  static const platform::MprisPlayer& player(const MprisMediaRemote& remote) { return remote.player_; }
};

struct RemoteIconCacheProbe {
  // How many images the cache holds.
  static std::size_t size(const RemoteIconCache& cache) { return cache.entries_.size(); }
};

}  // namespace tirn::runtime
