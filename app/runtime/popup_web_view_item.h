// PopupWebViewItem: a window that a page opened (window.open or a link with
// a new target), as the screens pass it around: a fresh id and the popup's
// own web view, which the item keeps alive while it is shown.
#pragma once

#include <memory>
#include <string>

#include "platform/web_view.h"

namespace tirn::runtime {

struct PopupWebViewItem {
  std::string id;  // a new UUID per item
  platform::WebViewPtr webView;

  static std::shared_ptr<PopupWebViewItem> make(platform::WebViewPtr webView);
};

using PopupWebViewItemPtr = std::shared_ptr<PopupWebViewItem>;

}  // namespace tirn::runtime
