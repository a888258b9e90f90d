// AccountSessionManager: whether a Google account (which serves YouTube as
// well) is signed in, read from the web views' shared cookie store, and the
// account's e-mail address as last read from a Google or YouTube page (kept
// across starts under "tirn.googleEmail.v1"). It never signs anyone in or
// out and sends nothing anywhere.
//
// Refreshed when it is made, when the home screen shows or switches
// platform (without a view), after every finished page load (with that
// view) and after a page closed its window. Main thread only; results are
// published on the main loop as the cookie store answers, in that order.
#pragma once

#include <memory>
#include <string>

#include "platform/published.h"
#include "platform/user_defaults.h"
#include "platform/web_session.h"
#include "platform/web_view.h"

namespace tirn::runtime {

class AccountSessionManager {
 public:
  static constexpr const char kEmailKey[] = "tirn.googleEmail.v1";

  // Borrows both; they must outlive the manager. Starts a refresh.
  AccountSessionManager(platform::WebSession& session, platform::UserDefaults& defaults);
  ~AccountSessionManager();
  AccountSessionManager(const AccountSessionManager&) = delete;
  AccountSessionManager& operator=(const AccountSessionManager&) = delete;

  platform::Published<bool> isGoogleSignedIn{false};
  platform::Published<std::string> googleEmail;

  // Reads every cookie; signed in when one is a Google session cookie. Signed
  // out clears the e-mail hint and its stored key. With a view on a Google
  // or YouTube page, the page's e-mail address becomes the hint.
  void refreshSessionState(platform::WebView* webView = nullptr);

 private:
  void apply(bool signedIn, platform::WebView* webView);
  void extractAccountHints(platform::WebView* webView);

  platform::WebSession& session_;
  platform::UserDefaults& defaults_;
  std::shared_ptr<AccountSessionManager*> self_ = std::make_shared<AccountSessionManager*>(this);
};

}  // namespace tirn::runtime
