// What a pooled web view is asked to do, from the home screen's shared
// request counters. The counters are shared by every workspace, so a view
// acts only on what changes while it is the visible page: counters raised
// while it was off screen or in the mini player (for another page) are
// adopted, not replayed, and a view going mini or coming back full is
// never reloaded or sent back by that. Desktop mode is switched only in
// the visible page. Free of widgets.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/url.h"

namespace tirn::home {

struct WebRequestInputs {
  std::optional<platform::Url> requestedURL;
  std::int64_t urlRequestNonce = 0;
  std::int64_t reloadNonce = 0;
  std::int64_t goBackNonce = 0;
  bool isDesktopMode = false;
};

struct WebRequestActions {
  std::optional<platform::Url> load;
  bool reload = false;
  bool goBack = false;
  // Switch to the desktop (true) or the mobile (false) site, then reload.
  std::optional<bool> switchDesktopMode;
};

class WebRequestTracker {
 public:
  // A view made on screen with `created` (it loads and takes the mode of
  // those inputs itself). A view that existed already (`madeHere` false)
  // still has the pending address to load.
  explicit WebRequestTracker(const WebRequestInputs& created, bool madeHere = true);

  // The view is the visible page with `inputs`: what it should do now.
  WebRequestActions visible(const WebRequestInputs& inputs);
  // The view is off screen or in the mini player.
  void hidden() { onScreen_ = false; }

 private:
  // Reads its state for tests (tests/app/home/home_probes_support.h).
  friend struct WebRequestTrackerProbe;

  bool onScreen_ = true;
  std::int64_t urlNonce_;
  std::int64_t reloadNonce_;
  std::int64_t goBackNonce_;
  bool desktopMode_;
};

}  // namespace tirn::home
