/*
 * Builds a web view that takes over its opener's objects at construction, then copies the
 * background colour, which is not among the properties passed there.
 */
#include "platform/popup_web_view.h"

namespace tirn::platform {

WebViewPtr createPopupWebView(WebView* opener) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                              "related-view", opener,
                                              "user-content-manager", webkit_web_view_get_user_content_manager(opener),
                                              "settings", webkit_web_view_get_settings(opener),
                                              "website-policies", webkit_web_view_get_website_policies(opener),
                                              nullptr));
  // A new widget starts with a floating reference; retaining sinks it instead of adding a second
  // one, so dropping the holder frees the view.
  WebViewPtr view = WebViewPtr::retain(WEBKIT_WEB_VIEW(widget));
  GdkRGBA background;
  webkit_web_view_get_background_color(opener, &background);
  webkit_web_view_set_background_color(view.get(), &background);
  return view;
}

}  // namespace tirn::platform
