/*
 * Fills an AdBlockWebViewContext with pointers to the shared parts and a closure that installs the
 * page bridge for a given platform.
 */
#include "app/runtime/blocking_view_context.h"

#include "app/runtime/page_bridge.h"
#include "app/runtime/tavix_script_handler.h"

namespace tirn::runtime {

AdBlockWebViewContext blockingViewContext(const BlockingViewParts& parts) {
  AdBlockWebViewContext context;
  context.pool = &parts.pool;
  context.ruleCache = &parts.ruleCache;
  context.styleCache = &parts.styleCache;
  context.bridge = &parts.bridge;
  context.accounts = parts.accounts;
  // The closure copies these pointers instead of capturing `parts`, a reference that may be gone
  // when a later view is made.
  WebViewPool* pool = &parts.pool;
  platform::NotificationCenter* notifications = &parts.notifications;
  context.installPageBridge = [pool, notifications](WebKitUserContentManager* manager, const std::string& platformId) {
    installPageBridge(manager, WeakTavixScriptHandler(platformId, *pool, *notifications));
  };
  return context;
}

}  // namespace tirn::runtime
