/*
 * Decides from the address text what a view may load, which link is replaced by its target and
 * which pages go without the cosmetic style, and from the time whether a crash earns a reload. The
 * address functions share split(), which lowercases scheme and host, so the tables must hold
 * lowercase entries. decideNavigation combines the redirector lookup with the verdict. Only the
 * crash throttle keeps state between calls.
 */
#include "app/runtime/navigation_policy.h"

#include <glib.h>

#include "platform/gobject_ptr.h"
#include "platform/text.h"
#include "platform/url.h"

namespace tirn::runtime {
namespace {

constexpr std::string_view kAllowedSchemes[] = {"http", "https", "about", "blob", "data", "javascript"};
// Compared as whole hosts through contains(), unlike the store and cosmetic lists, which go
// through hostHasFragment and so cover subdomains too.
constexpr std::string_view kRedirectorHosts[] = {"l.instagram.com", "l.facebook.com", "lm.facebook.com"};
constexpr std::string_view kAppleStoreHosts[] = {"apps.apple.com", "itunes.apple.com"};
constexpr std::string_view kPlayStoreHost = "play.google.com";

// Skipped on every path.
constexpr std::string_view kCosmeticSkipHosts[] = {
    "accounts.google.", "myaccount.google.", "accounts.youtube.", "appleid.apple.", "accountscenter.meta.",
    "telegram.org",     "instagram.com",     "facebook.com",      "mojeek.com",
};
// Skipped on the front page and sign-in paths only.
constexpr std::string_view kCosmeticSkipFrontHosts[] = {"x.com", "twitter.com", "reddit.com"};
// Looked for anywhere in the lowercased path, so "/login" is found in "/user/login" and in
// "/loginhelp" alike.
constexpr std::string_view kSignInPathFragments[] = {"/accounts", "/login", "/signup", "/oauth", "/i/flow",
                                                     "/register"};

// Path and query keep their case and their percent escapes. A part the address lacks stays empty,
// and hasQuery tells an empty query from none.
struct Parts {
  std::string scheme;
  std::string host;
  std::string path;
  std::string query;
  bool hasQuery = false;
};

std::optional<Parts> split(const std::string& url) {
  platform::GErrorPtr error;
  // The encoded flag keeps escapes in the query, so a "%26" inside a value is not taken for a
  // separator; firstQueryItem decodes after it has cut the items apart.
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED),
                          error.out());
  if (!uri) return std::nullopt;
  Parts parts;
  if (const char* scheme = g_uri_get_scheme(uri)) parts.scheme = platform::lowercased(scheme);
  if (const char* host = g_uri_get_host(uri)) parts.host = platform::lowercased(host);
  if (const char* path = g_uri_get_path(uri)) parts.path = path;
  if (const char* query = g_uri_get_query(uri)) {
    parts.query = query;
    parts.hasQuery = true;
  }
  // GLib's getters return pointers owned by uri, so the parts had to be copied into strings before
  // this release.
  g_uri_unref(uri);
  return parts;
}

// The decoded value of the first query item named exactly `name`; none when
// there is none or it has no value. "+" stays "+", as in a URL's query items.
std::optional<std::string> firstQueryItem(const std::string& query, std::string_view name) {
  // For "a=1&u=x" the items are [0,3) and [4,7); start then becomes 8, past the size of 7, and the
  // loop ends. An empty query gives one empty item.
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string_view item(query.data() + start, end - start);
    std::size_t equals = item.find('=');
    std::string_view key = item.substr(0, equals);
    if (key == name) {
      // The first item with the name settles the result: a bare "u" gives none even when a later
      // "u=..." follows.
      if (equals == std::string_view::npos) return std::nullopt;
      std::string raw(item.substr(equals + 1));
      // GLib returns null for a malformed escape or an encoded NUL, which counts as no value.
      platform::GCharPtr decoded(g_uri_unescape_string(raw.c_str(), nullptr));
      if (!decoded || decoded.str().empty()) return std::nullopt;
      return decoded.str();
    }
    start = end + 1;
  }
  return std::nullopt;
}

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view value) {
  for (std::string_view entry : list) {
    if (entry == value) return true;
  }
  return false;
}

}  // namespace

// The dot put before both strings ties the match to the start of a label. The end stays open,
// which entries such as "accounts.google." need: they match "accounts.google.de" as well as
// "accounts.google.com".
bool hostHasFragment(std::string_view host, std::string_view fragment) {
  std::string dotted = "." + std::string(host);
  return dotted.find("." + std::string(fragment)) != std::string::npos;
}

NavigationVerdict navigationVerdict(const std::string& url) {
  std::optional<Parts> parts = split(url);
  if (!parts) return NavigationVerdict::kAllow;
  if (!contains(kAllowedSchemes, parts->scheme)) return NavigationVerdict::kCancel;
  for (std::string_view store : kAppleStoreHosts) {
    if (hostHasFragment(parts->host, store)) return NavigationVerdict::kCancel;
  }
  // Both conditions must hold: "/store/apps/details" on this host is cancelled, while "/books" is
  // allowed.
  if (hostHasFragment(parts->host, kPlayStoreHost) && parts->path.find("/store/apps") != std::string::npos) {
    return NavigationVerdict::kCancel;
  }
  return NavigationVerdict::kAllow;
}

std::optional<std::string> redirectorTarget(const std::string& url) {
  std::optional<Parts> parts = split(url);
  if (!parts || !parts->hasQuery || !contains(kRedirectorHosts, parts->host)) return std::nullopt;
  std::optional<std::string> target = firstQueryItem(parts->query, "u");
  if (!target) return std::nullopt;
  std::optional<platform::Url> parsed = platform::Url::parseLenient(*target);
  // A target with another scheme, such as "javascript:", gives none, and decideNavigation then
  // judges the redirector's own address.
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return std::nullopt;
  return parsed->absoluteString();
}

NavigationDecision decideNavigation(const std::string& url, NavigationFrame frame) {
  // Tried before the verdict, because a redirector's address has an allowed scheme and would
  // simply be let through.
  if (frame == NavigationFrame::kMainFrame) {
    if (std::optional<std::string> target = redirectorTarget(url)) {
      return {NavigationDecision::Kind::kLoadInstead, *target};
    }
  }
  if (navigationVerdict(url) == NavigationVerdict::kCancel) return {NavigationDecision::Kind::kCancel, {}};
  return {};
}

bool skipsCosmeticStyle(const std::string& pageUrl) {
  std::optional<Parts> parts = split(pageUrl);
  // Addresses without a host, such as "about:blank", keep the cosmetic style.
  if (!parts || parts->host.empty()) return false;
  for (std::string_view fragment : kCosmeticSkipHosts) {
    if (hostHasFragment(parts->host, fragment)) return true;
  }
  for (std::string_view fragment : kCosmeticSkipFrontHosts) {
    if (!hostHasFragment(parts->host, fragment)) continue;
    std::string path = platform::lowercased(parts->path);
    // On "x.com", "/" and "/i/flow/login" skip the style, while "/name/status/1" keeps it.
    if (path == "/") return true;
    for (std::string_view signIn : kSignInPathFragments) {
      if (path.find(signIn) != std::string::npos) return true;
    }
  }
  return false;
}

bool CrashReloadThrottle::shouldReload(Clock::time_point now) {
  // A refused crash does not move the recorded time, so repeated crashes cannot put off the next
  // reload. With crashes at 0, 1,500 and 2,500 ms, the first and third reload: 1,500 is within the
  // gap, 2,500 is beyond it.
  if (lastReloadAt_ && now - *lastReloadAt_ <= kMinimumGap) return false;
  lastReloadAt_ = now;
  return true;
}

}  // namespace tirn::runtime
