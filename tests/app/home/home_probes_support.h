// What tests read of the home screen's models beyond their calls.
#pragma once

#include "app/home/media_layer_model.h"
#include "app/home/web_requests.h"
#include "app/home/workspace_geometry.h"

namespace tirn::home {

struct MediaLayerModelProbe {
  static bool isPaused(const MediaLayerModel& layer) { return layer.paused_; }
  static Offset dragOffset(const MediaLayerModel& layer) { return layer.drag_.offset(); }
};

struct WebRequestTrackerProbe {
  // The mode the view was last switched to.
  static bool appliedDesktopMode(const WebRequestTracker& tracker) { return tracker.desktopMode_; }
};

struct OrbPlacementProbe {
  // The drag in progress, from where the touch began.
  static Offset dragTranslation(const OrbPlacement& orb) { return orb.translation_; }
};

}  // namespace tirn::home
