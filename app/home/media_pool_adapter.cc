/*
 * Pauses one page in two steps, first its media playback, then the suspend script; an id without a
 * view does nothing.
 */
#include "app/home/media_pool_adapter.h"

#include "app/runtime/media_scripts.h"

namespace tirn::home {

void WebViewMediaPool::pauseMedia(const std::string& id) {
  platform::WebView* view = pool_.webView(id);
  if (!view) return;
  platform::pauseAllMediaPlayback(view);
  platform::runPageScript(view, runtime::media_scripts::kSuspend);
}

}  // namespace tirn::home
