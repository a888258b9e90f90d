/*
 * Decides from a cookie's domain, name and value whether it shows a Google session. A host is
 * lowercased, stripped of outer dots and cut to its registrable domain, which is then compared;
 * the cookie check puts the cheap value and name tests before that.
 */
#include "app/runtime/account_session_rules.h"

#include <libpsl.h>

#include "platform/text.h"

namespace tirn::runtime {
namespace {

const psl_ctx_t* publicSuffixes() {
  // Debian's list when it is there (newer than the library's copy).
  static const psl_ctx_t* const context = [] {
    const psl_ctx_t* latest = psl_latest(TIRN_PSL_FILE);
    return latest ? latest : psl_builtin();
  }();
  return context;
}

constexpr std::string_view kSessionCookieNames[] = {"SID", "SAPISID", "__Secure-1PSID", "__Secure-3PSID", "HSID"};

}  // namespace

bool isGoogleAccountDomain(std::string_view host) {
  std::string name = platform::lowercased(host);
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (name.empty()) return false;
  const psl_ctx_t* context = publicSuffixes();
  // Without a suffix list no host passes, so no cookie counts as a session either.
  if (!context) return false;
  const char* registrable = psl_registrable_domain(context, name.c_str());
  if (!registrable) return false;
  std::string_view domain(registrable);
  if (domain == "youtube.com") return true;
  // google.<suffix>: the label before the public suffix is "google".
  constexpr std::string_view kGoogle = "google.";
  if (domain.substr(0, kGoogle.size()) != kGoogle) return false;
  // For example "mail.google.co.uk" has the registrable domain "google.co.uk"; past the prefix
  // "co.uk" is left, a public suffix, so the host passes.
  std::string rest(domain.substr(kGoogle.size()));
  return psl_is_public_suffix(context, rest.c_str()) != 0;
}

bool isGoogleSessionCookie(std::string_view domain, std::string_view name, std::string_view value) {
  if (value.empty()) return false;
  bool knownName = false;
  for (std::string_view candidate : kSessionCookieNames) knownName = knownName || candidate == name;
  return knownName && isGoogleAccountDomain(domain);
}

}  // namespace tirn::runtime
