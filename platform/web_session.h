// The web engine's shared state: one WebKitWebContext that every Tirn web
// view shares, and one persistent WebKitNetworkSession whose data lives
// under XDG_DATA_HOME/tirn and whose cache lives under XDG_CACHE_HOME/tirn,
// so cookies and logins are shared by all platforms and survive restarts.
// Main thread only.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "platform/app_directories.h"
#include "platform/gobject_ptr.h"

namespace tirn::platform {

class WebSession {
 public:
  // A session over `dirs` (created private when missing).
  explicit WebSession(const AppDirectories& dirs);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  WebKitWebContext* context() const { return context_.get(); }
  WebKitNetworkSession* networkSession() const { return session_.get(); }
  WebKitWebsiteDataManager* dataManager() const;
  WebKitCookieManager* cookieManager() const;

  // Removes the disk, memory, offline-application and fetch (DOM cache)
  // caches of every site. Cookies, local and session storage and databases
  // stay, so sign-ins survive. Reports no outcome; `done`, when given, is
  // called on the main loop once the removal has ended.
  void clearCachesKeepingLogins(std::function<void()> done = nullptr);

 private:
  AppDirectories dirs_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitNetworkSession> session_;
};

}  // namespace tirn::platform
