// Cookies put into or taken out of a test session's store, waiting until
// the store has answered.
#pragma once

#include <webkit/webkit.h>

#include "platform/cookie_store.h"

namespace tirn::testing {

// False when the store did not answer in time.
bool addCookieAndWait(const platform::WebSession& session, const platform::Cookie& cookie);
bool deleteCookieAndWait(const platform::WebSession& session, const platform::Cookie& cookie);

}  // namespace tirn::testing
