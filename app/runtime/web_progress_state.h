// WebProgressState: the load progress of the visible web view, from 0 to 1,
// owned by the screen that shows the view and handed to the view, the load
// bar and the loading overlay. The web view publishes into it on the main
// thread only.
#pragma once

#include "platform/published.h"

namespace tirn::runtime {

struct WebProgressState {
  platform::Published<double> progress{0.0};
};

}  // namespace tirn::runtime
