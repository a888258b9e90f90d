// What tests read of a WebViewPool beyond its calls: the pooled views'
// count, the warm-up view and the user-pause flag.
#pragma once

#include <cstddef>

#include "app/runtime/web_view_pool.h"

namespace tirn::runtime {

struct WebViewPoolProbe {
  static std::size_t size(const WebViewPool& pool) { return pool.webViews_.size(); }
  static platform::WebView* warmupView(const WebViewPool& pool) { return pool.warmupView_.get(); }
  static bool isUserManuallyPaused(const WebViewPool& pool) { return pool.isUserManuallyPaused_; }
};

}  // namespace tirn::runtime
