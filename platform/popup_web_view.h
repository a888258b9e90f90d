// A window that a page opens: a web view related to its opener, so it shares
// the opener's web process, network session (cookies, logins), settings
// (user agent), scripts, message handlers and content filters, and
// window.opener works. Main thread only.
#pragma once

#include "platform/web_view.h"

namespace tirn::platform {

// The returned holder owns the only reference (the floating one is sunk).
WebViewPtr createPopupWebView(WebView* opener);

}  // namespace tirn::platform
