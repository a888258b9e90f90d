#include "platform/cookie_store.h"

#include <libsoup/soup.h>

#include <memory>

namespace tirn::platform {
namespace {

using CookiesDone = std::function<void(std::vector<Cookie>)>;
using Done = std::function<void()>;

SoupCookie* toSoup(const Cookie& cookie) {
  return soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(), cookie.path.c_str(),
                         SOUP_COOKIE_MAX_AGE_ONE_YEAR);
}

}  // namespace

void allCookies(WebKitCookieManager* manager, CookiesDone done) {
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<CookiesDone> callback(static_cast<CookiesDone*>(data));
    GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    std::vector<Cookie> cookies;
    for (GList* item = list; item; item = item->next) {
      auto* cookie = static_cast<SoupCookie*>(item->data);
      const char* domain = soup_cookie_get_domain(cookie);
      const char* name = soup_cookie_get_name(cookie);
      const char* value = soup_cookie_get_value(cookie);
      const char* path = soup_cookie_get_path(cookie);
      cookies.push_back({domain ? domain : "", name ? name : "", value ? value : "", path ? path : "/"});
    }
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    if (*callback) (*callback)(std::move(cookies));
  };
  webkit_cookie_manager_get_all_cookies(manager, nullptr, finished, new CookiesDone(std::move(done)));
}

void addCookie(WebKitCookieManager* manager, const Cookie& cookie, Done done) {
  SoupCookie* soup = toSoup(cookie);
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> callback(static_cast<Done*>(data));
    webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    if (*callback) (*callback)();
  };
  webkit_cookie_manager_add_cookie(manager, soup, nullptr, finished, new Done(std::move(done)));
  soup_cookie_free(soup);
}

void deleteCookie(WebKitCookieManager* manager, const Cookie& cookie, Done done) {
  SoupCookie* soup = toSoup(cookie);
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> callback(static_cast<Done*>(data));
    webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
    if (*callback) (*callback)();
  };
  webkit_cookie_manager_delete_cookie(manager, soup, nullptr, finished, new Done(std::move(done)));
  soup_cookie_free(soup);
}

}  // namespace tirn::platform
