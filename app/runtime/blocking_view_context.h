// The context every blocking web view of the application gets, over the
// shared pieces the composition root makes: new views get the compiled
// rule list, the bootstrap script and the page bridge (its messages name
// the platform).
#pragma once

#include "app/runtime/ad_block_web_view.h"
#include "app/runtime/web_view_pool.h"
#include "platform/notification_center.h"

namespace tirn::runtime {

// All borrowed; they must outlive every view made with the context.
struct BlockingViewParts {
  WebViewPool& pool;
  AdBlockRuleCache& ruleCache;
  CosmeticStyleCache& styleCache;
  TirnCoreBridge& bridge;
  AccountSessionManager* accounts = nullptr;  // none: no account refresh
  // Where the page bridge posts a page's minimize request.
  platform::NotificationCenter& notifications;
};

AdBlockWebViewContext blockingViewContext(const BlockingViewParts& parts);

}  // namespace tirn::runtime
