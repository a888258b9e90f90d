/*
 * Makes the cookie store's asynchronous add and delete look blocking: each starts the request,
 * then runs the main loop until the callback sets a flag, and gives false if runUntil stops
 * waiting first.
 */
#include "tests/platform/cookie_support.h"

#include <memory>

#include "tests/platform/main_loop_support.h"

namespace tirn::testing {

bool addCookieAndWait(const platform::WebSession& session, const platform::Cookie& cookie) {
  // Shared with the callback, which may come after a timeout.
  auto done = std::make_shared<bool>(false);
  platform::addCookie(session, cookie, [done] { *done = true; });
  return runUntil([&] { return *done; });
}

bool deleteCookieAndWait(const platform::WebSession& session, const platform::Cookie& cookie) {
  auto done = std::make_shared<bool>(false);
  platform::deleteCookie(session, cookie, [done] { *done = true; });
  return runUntil([&] { return *done; });
}

}  // namespace tirn::testing
