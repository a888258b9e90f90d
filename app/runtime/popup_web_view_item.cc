/*
 * Builds each popup item on the heap with a fresh random UUID and hands it the caller's web view
 * reference.
 */
#include "app/runtime/popup_web_view_item.h"

#include <glib.h>

#include "platform/gobject_ptr.h"

namespace tirn::runtime {

std::shared_ptr<PopupWebViewItem> PopupWebViewItem::make(platform::WebViewPtr webView) {
  auto item = std::make_shared<PopupWebViewItem>();
  item->id = platform::GCharPtr(g_uuid_string_random()).str();
  item->webView = std::move(webView);
  return item;
}

}  // namespace tirn::runtime
