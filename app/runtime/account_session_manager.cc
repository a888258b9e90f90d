/*
 * Judges the sign-in state from the shared cookie store and reads an e-mail hint out of a page.
 * Each refresh asks for the cookies asynchronously; the answer goes to apply(), which publishes
 * the state, drops the hint when signed out and, given a view, runs the page script, whose result
 * is published and stored. The callbacks reach the manager through self_, a shared cell holding
 * its address, so a late answer finds no manager and does nothing.
 */
#include "app/runtime/account_session_manager.h"

#include "app/runtime/account_session_rules.h"
#include "platform/cookie_store.h"
#include "platform/url.h"

namespace tirn::runtime {
namespace {

// Candidates in document order: labelled elements holding "@", e-mail data
// attributes, sign-out links, the e-mail element and the account menu's
// classes; then the page's player configuration, only its first 6000
// characters. The first address found wins.
constexpr const char kEmailScript[] = R"JS((function() {
  try {
    var re = /[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}/i;
    var els = document.querySelectorAll('[aria-label*="@"], [title*="@"], [data-email], a[href*="SignOutOptions"], #email, .gb_d, .gb_Ab');
    for (var i = 0; i < els.length; i++) {
      var e = els[i];
      var candidates = [];
      ['aria-label', 'title', 'data-email'].forEach(function(a) {
        var v = e.getAttribute(a);
        if (v !== null) candidates.push(v);
      });
      var text = e.innerText || '';
      if (text) candidates.push(text);
      for (var j = 0; j < candidates.length; j++) {
        var m = String(candidates[j]).match(re);
        if (m) return m[0];
      }
    }
    if (window.ytcfg && window.ytcfg.data_) {
      var cfg = JSON.stringify(window.ytcfg.data_).slice(0, 6000);
      var found = cfg.match(re);
      if (found) return found[0];
    }
    return '';
  } catch (_) {
    return '';
  }
})();)JS";

}  // namespace

AccountSessionManager::AccountSessionManager(platform::WebSession& session, platform::UserDefaults& defaults)
    : session_(session), defaults_(defaults) {
  // The stored hint is shown until the refresh below answers; if that finds no session cookie,
  // apply() clears it again. A stored value that is not a string is ignored, since get() would
  // throw on it.
  if (std::optional<nlohmann::json> stored = defaults_.value(kEmailKey); stored && stored->is_string()) {
    googleEmail.set(stored->get<std::string>());
  }
  refreshSessionState();
}

// A callback may hold its own reference to the cell for a moment, so the cell is nulled as well as
// released.
AccountSessionManager::~AccountSessionManager() { *self_ = nullptr; }

void AccountSessionManager::refreshSessionState(platform::WebView* webView) {
  std::weak_ptr<AccountSessionManager*> weak = self_;
  // The reference keeps the view alive until the cookies arrive; without a view the pointer stays
  // null and apply() skips the page.
  auto view = std::make_shared<platform::WebViewPtr>(webView ? platform::WebViewPtr::retain(webView)
                                                              : platform::WebViewPtr());
  platform::allCookies(session_, [weak, view](std::vector<platform::Cookie> cookies) {
    bool signedIn = false;
    for (const platform::Cookie& cookie : cookies) {
      if (isGoogleSessionCookie(cookie.domain, cookie.name, cookie.value)) {
        signedIn = true;
        break;
      }
    }
    auto self = weak.lock();
    if (self && *self) (*self)->apply(signedIn, view->get());
  });
}

void AccountSessionManager::apply(bool signedIn, platform::WebView* webView) {
  isGoogleSignedIn.set(signedIn);
  // Testing the hint spares removing the key at every signed-out refresh.
  if (!signedIn && !googleEmail.get().empty()) {
    googleEmail.set(std::string());
    defaults_.remove(kEmailKey);
  }
  if (webView) extractAccountHints(webView);
}

void AccountSessionManager::extractAccountHints(platform::WebView* webView) {
  const char* uri = webkit_web_view_get_uri(webView);
  if (!uri) return;
  std::optional<platform::Url> url = platform::Url::parseLenient(uri);
  if (!url || !url->host() || !isGoogleAccountDomain(*url->host())) return;
  std::weak_ptr<AccountSessionManager*> weak = self_;
  platform::runPageScript(webView, kEmailScript, [weak](const platform::ScriptResult& result) {
    // A failed script or a page without an address leaves the earlier hint in place.
    if (!result.ok || !result.string || result.string->empty()) return;
    std::string email = *result.string;
    auto self = weak.lock();
    if (!self || !*self) return;
    (*self)->googleEmail.set(email);
    (*self)->defaults_.set(kEmailKey, email);
  });
}

}  // namespace tirn::runtime
