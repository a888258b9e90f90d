/*
 * Sets up a web context and a network session that keeps its data and cookies on disk, and hands
 * out the session's managers. The constructor's order matters: directories first, then the
 * session, then cookie storage, which is reached through the session. Clearing caches is
 * asynchronous: the caller's callback waits on the heap until the engine finishes.
 */
#include "platform/web_session.h"

#include <memory>

namespace tirn::platform {

WebSession::WebSession(const AppDirectories& dirs) : dirs_(dirs) {
  dirs_.ensureExist();
  context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  session_ = GObjectPtr<WebKitNetworkSession>::adopt(
      webkit_network_session_new(dirs_.data.c_str(), dirs_.cache.c_str()));
  // Cookies persist with the rest of the website data, so sign-ins survive
  // a restart.
  std::string cookies = dirs_.data + "/cookies.sqlite";
  // cookieManager() reads session_, so this step can only follow the session's creation.
  webkit_cookie_manager_set_persistent_storage(cookieManager(), cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

// Borrowed from session_: callers must not unref it or use it after this object is gone.
WebKitWebsiteDataManager* WebSession::dataManager() const {
  return webkit_network_session_get_website_data_manager(session_.get());
}

WebKitCookieManager* WebSession::cookieManager() const {
  return webkit_network_session_get_cookie_manager(session_.get());
}

void WebSession::clearCachesKeepingLogins(std::function<void()> done) {
  auto types = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                                   WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE |
                                                   WEBKIT_WEBSITE_DATA_DOM_CACHE);
  // A time span of 0 removes everything, however old.
  using Done = std::function<void()>;
  // Captures nothing, so the unary plus can turn it into the plain function pointer GIO takes; the
  // callback travels through `data` instead.
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> callback(static_cast<Done*>(data));
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
    // Empty when the caller left `done` at its null default; calling it then would throw.
    if (*callback) (*callback)();
  };
  webkit_website_data_manager_clear(dataManager(), types, 0, nullptr, finished, new Done(std::move(done)));
}

}  // namespace tirn::platform
