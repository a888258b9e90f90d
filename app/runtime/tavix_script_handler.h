// WeakTavixScriptHandler: the application's receiver of the page bridge's
// messages for one platform web view (see page_bridge.h for how messages
// reach it). It holds the platform id only, never the web view, so a view
// and its handler can go away in either order.
//
// Two messages are understood, everything else is ignored:
// - the text "minimize": on the next turn of the main loop,
//   kTavixMinimizeMediaNotification is posted on the default notification
//   center with the platform id as object;
// - an object whose "playing" member is a Boolean (with an optional Boolean
//   "userAction", false when missing): on the main loop, the web view pool's
//   now-playing rate follows `playing`; a playing page clears the pool's
//   user-pause and interruption flags, and a pause by a user action marks a
//   user pause unless an interruption holds.
//
// Main thread only.
#pragma once

#include <string>

namespace tirn::runtime {

class WebViewPool;

// Posted when a page asks to shrink its player; the object is the platform id.
inline constexpr char kTavixMinimizeMediaNotification[] = "TavixMinimizeMediaNotification";

class WeakTavixScriptHandler {
 public:
  // Acts on WebViewPool::shared().
  explicit WeakTavixScriptHandler(std::string platformId);
  // Acts on `pool`, which must outlive the handler (tests give their own).
  WeakTavixScriptHandler(std::string platformId, WebViewPool& pool)
      : platformId_(std::move(platformId)), pool_(&pool) {}

  const std::string& platformId() const { return platformId_; }

  // One message body, as JSON text.
  void didReceiveScriptMessage(const std::string& bodyJson) const;

 private:
  std::string platformId_;
  WebViewPool* pool_;  // borrowed
};

}  // namespace tirn::runtime
