// Which cookies show a signed-in Google account, and which page hosts may
// carry the account's e-mail address. Domains are judged by their
// registrable domain (the public-suffix list, through libpsl): google.<any
// public suffix> and youtube.com and their subdomains count, look-alikes
// such as "google.attacker.example" or "mygoogle.example" never do.
#pragma once

#include <string>
#include <string_view>

namespace tirn::runtime {

// True when `host` (a cookie domain, a leading dot allowed) lies within
// google.<public suffix> or youtube.com.
bool isGoogleAccountDomain(std::string_view host);

// A Google session cookie: a Google account domain, one of the names "SID",
// "SAPISID", "__Secure-1PSID", "__Secure-3PSID", "HSID" (exact case), and a
// value that is not empty.
bool isGoogleSessionCookie(std::string_view domain, std::string_view name, std::string_view value);

}  // namespace tirn::runtime
