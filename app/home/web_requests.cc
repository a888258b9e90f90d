#include "app/home/web_requests.h"

namespace tirn::home {

WebRequestTracker::WebRequestTracker(const WebRequestInputs& created, bool madeHere)
    : urlNonce_(madeHere ? created.urlRequestNonce : created.urlRequestNonce - 1),
      reloadNonce_(created.reloadNonce),
      goBackNonce_(created.goBackNonce),
      desktopMode_(created.isDesktopMode) {}

WebRequestActions WebRequestTracker::visible(const WebRequestInputs& inputs) {
  WebRequestActions actions;
  if (!onScreen_) {
    // Back on screen: reloads and back steps asked meanwhile were another
    // page's.
    onScreen_ = true;
    reloadNonce_ = inputs.reloadNonce;
    goBackNonce_ = inputs.goBackNonce;
  }
  // An address is asked for together with its counter; opening a platform
  // without one clears it, so a stale request never reaches a page.
  if (inputs.urlRequestNonce != urlNonce_) {
    urlNonce_ = inputs.urlRequestNonce;
    if (inputs.requestedURL) actions.load = inputs.requestedURL;
  }
  if (inputs.reloadNonce != reloadNonce_) {
    reloadNonce_ = inputs.reloadNonce;
    actions.reload = true;
  }
  if (inputs.goBackNonce != goBackNonce_) {
    goBackNonce_ = inputs.goBackNonce;
    actions.goBack = true;
  }
  if (inputs.isDesktopMode != desktopMode_) {
    desktopMode_ = inputs.isDesktopMode;
    actions.switchDesktopMode = desktopMode_;
  }
  return actions;
}

}  // namespace tirn::home
