// The cookies of a web session (its WebKitCookieManager), shared by every
// view of that session: read them all, or add one (tests sign in
// that way). Main thread only; answers arrive on the main loop.
//
// A request keeps the session's network session alive until it has ended,
// also when the WebSession goes away first: the engine's pending request
// holds the cookie manager, whose finalization reads the session's data
// manager, so the manager must never outlive it.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/web_session.h"

namespace tirn::platform {

struct Cookie {
  std::string domain;  // as stored, with its leading dot when it has one
  std::string name;
  std::string value;
  std::string path = "/";
};

// Every cookie of `manager`; an empty list when it could not be read.
void allCookies(const WebSession& session, std::function<void(std::vector<Cookie>)> done);
// Adds `cookie` (valid for a year); `done` runs once it is stored.
void addCookie(const WebSession& session, const Cookie& cookie, std::function<void()> done);
// Removes the cookie of that domain, name and path; `done` runs afterwards.
void deleteCookie(const WebSession& session, const Cookie& cookie, std::function<void()> done);

}  // namespace tirn::platform
