// WeakTavixScriptHandler: the application's receiver of the page bridge's
// messages for one platform web view (see page_bridge.h for how messages
// reach it). It holds the platform id only, never the web view, so a view
// and its handler can go away in either order.
//
// A message's shape is checked here, once, where it enters C++ (the page
// scripts forward what the bootstrap sent without judging it). Two messages
// are understood, everything else is ignored:
// - the text "minimize": on the next turn of the main loop,
//   kTavixMinimizeMediaNotification is posted on the notification center
//   with the platform id as object;
// - an object whose "playing" member is a Boolean (with an optional Boolean
//   "userAction", false when missing): the web view pool's now-playing rate
//   follows `playing`; a playing page clears the pool's user-pause and
//   interruption flags, and a pause by a user action marks a user pause
//   unless an interruption holds.
// A third shape, an object whose "refusedPopup" member is a text (the
// address of a window.open that got no window), is read here too but is not
// this handler's: the page bridge hands it to the views' coordinator
// (page_bridge.h), which judges it.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/notification_center.h"

namespace tirn::runtime {

class WebViewPool;

// Posted when a page asks to shrink its player; the object is the platform id.
inline constexpr char kTavixMinimizeMediaNotification[] = "TavixMinimizeMediaNotification";

// The page asked to shrink its player.
struct PageMinimizeRequest {
  bool operator==(const PageMinimizeRequest&) const = default;
};
// The page's media started or stopped.
struct PageMediaState {
  bool playing = false;
  bool userAction = false;  // the pause followed the user's own tap
  bool operator==(const PageMediaState&) const = default;
};
// A window.open of the page got no window; `url` is the address the page
// asked for, resolved against the page.
struct PageRefusedPopup {
  std::string url;
  bool operator==(const PageRefusedPopup&) const = default;
};
using PageMessage = std::variant<PageMinimizeRequest, PageMediaState, PageRefusedPopup>;

// The message a body holds, or none when it has none of the shapes.
std::optional<PageMessage> readPageMessage(const nlohmann::json& body);

class WeakTavixScriptHandler {
 public:
  // Acts on `pool` and posts on `notifications`; both must outlive the
  // handler.
  WeakTavixScriptHandler(std::string platformId, WebViewPool& pool, platform::NotificationCenter& notifications)
      : platformId_(std::move(platformId)), pool_(&pool), notifications_(&notifications) {}

  const std::string& platformId() const { return platformId_; }

  // One message body, as parsed from the page's text (a value that failed
  // to parse is discarded and ignored like any other unknown body).
  void didReceiveScriptMessage(const nlohmann::json& body) const;
  // Acts on one message read from a body (a refused window is ignored here).
  void handle(const PageMessage& message) const;

 private:
  std::string platformId_;
  WebViewPool* pool_;                           // borrowed
  platform::NotificationCenter* notifications_;  // borrowed
};

}  // namespace tirn::runtime
