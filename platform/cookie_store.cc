/*
 * Reads, adds and deletes cookies through the WebKit cookie manager of a session's network
 * session. Each operation allocates a Request, hands it to an asynchronous WebKit call as user
 * data and returns at once. When the engine answers, the finishing lambda takes the Request back
 * into a unique_ptr, collects the result, runs the caller's callback if there is one, and passes
 * the Request to release(), which lets go of the network session one main-loop turn later.
 */
#include "platform/cookie_store.h"

#include <libsoup/soup.h>

#include <memory>

#include "platform/main_queue.h"

namespace tirn::platform {
namespace {

using CookiesDone = std::function<void(std::vector<Cookie>)>;
using Done = std::function<void()>;

SoupCookie* toSoup(const Cookie& cookie) {
  // libsoup takes name and value before domain, unlike the field order of Cookie. The caller owns
  // the result and frees it with soup_cookie_free.
  return soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(), cookie.path.c_str(),
                         SOUP_COOKIE_MAX_AGE_ONE_YEAR);
}

// One request: its answer's callback and the network session it keeps.
template <typename Callback>
struct Request {
  Callback done;
  GObjectPtr<WebKitNetworkSession> session;

  Request(const WebSession& from, Callback callback)
      : done(std::move(callback)), session(GObjectPtr<WebKitNetworkSession>::retain(from.networkSession())) {}

  // The manager belongs to the network session, so no reference is taken and none may be dropped
  // here.
  WebKitCookieManager* manager() const { return webkit_network_session_get_cookie_manager(session.get()); }

  // The engine drops its task, and with it its hold on the cookie manager,
  // after the callback has returned: the session goes on the next turn.
  static void release(std::unique_ptr<Request> request) {
    // GObjectPtr is move-only, so a shared_ptr wraps it to keep the posted lambda copyable. The
    // Request itself, with whatever its callback captured, is destroyed when this function
    // returns.
    auto session = std::make_shared<GObjectPtr<WebKitNetworkSession>>(std::move(request->session));
    postToMain([session] { session->reset(); });
  }
};

}  // namespace

void allCookies(const WebSession& session, CookiesDone done) {
  using AllRequest = Request<CookiesDone>;
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<AllRequest> request(static_cast<AllRequest*>(data));
    GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    std::vector<Cookie> cookies;
    for (GList* item = list; item; item = item->next) {
      auto* cookie = static_cast<SoupCookie*>(item->data);
      const char* domain = soup_cookie_get_domain(cookie);
      const char* name = soup_cookie_get_name(cookie);
      const char* value = soup_cookie_get_value(cookie);
      const char* path = soup_cookie_get_path(cookie);
      // std::string cannot be built from a null pointer, so missing fields get defaults; a missing
      // path becomes the root path.
      cookies.push_back({domain ? domain : "", name ? name : "", value ? value : "", path ? path : "/"});
    }
    // The strings were copied above, so the list and its cookies can go before the callback runs.
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    if (request->done) request->done(std::move(cookies));
    AllRequest::release(std::move(request));
  };
  auto* request = new AllRequest(session, std::move(done));
  webkit_cookie_manager_get_all_cookies(request->manager(), nullptr, finished, request);
}

void addCookie(const WebSession& session, const Cookie& cookie, Done done) {
  using AddRequest = Request<Done>;
  SoupCookie* soup = toSoup(cookie);
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<AddRequest> request(static_cast<AddRequest*>(data));
    // The error is not asked for, so `done` tells that the operation ended, not how.
    webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    if (request->done) request->done();
    AddRequest::release(std::move(request));
  };
  auto* request = new AddRequest(session, std::move(done));
  webkit_cookie_manager_add_cookie(request->manager(), soup, nullptr, finished, request);
  // The engine does not take over `soup`, so it is freed here rather than in the callback.
  soup_cookie_free(soup);
}

void deleteCookie(const WebSession& session, const Cookie& cookie, Done done) {
  using DeleteRequest = Request<Done>;
  SoupCookie* soup = toSoup(cookie);
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<DeleteRequest> request(static_cast<DeleteRequest*>(data));
    webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    if (request->done) request->done();
    DeleteRequest::release(std::move(request));
  };
  auto* request = new DeleteRequest(session, std::move(done));
  webkit_cookie_manager_delete_cookie(request->manager(), soup, nullptr, finished, request);
  soup_cookie_free(soup);
}

}  // namespace tirn::platform
