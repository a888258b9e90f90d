/*
 * Runs isGoogleSessionCookie over a table of domains, names and values and compares each verdict
 * with the expected one. Domain, name and value must all fit: ".google.co.uk" with SAPISID and
 * "abc" counts, while the same kind of cookie on "notgoogle.com", under the name NID or with an
 * empty value does not.
 */
#include "app/runtime/account_session_rules.h"

#include <gtest/gtest.h>

namespace tirn::runtime {
namespace {

TEST(AccountSessionRulesTest, CountsOnlyGoogleAndYouTubeSessionCookies) {
  struct Case {
    const char* domain;
    const char* name;
    const char* value;
    bool signedIn;
  };
  const Case cases[] = {
      {".google.com", "SID", "abc", true},
      {"accounts.google.com", "HSID", "abc", true},
      {".google.co.uk", "SAPISID", "abc", true},
      {".google.de", "__Secure-1PSID", "abc", true},
      {".youtube.com", "__Secure-3PSID", "abc", true},
      {"www.youtube.com", "SID", "abc", true},
      {".google.com", "SID", "", false},          // empty value
      {".google.com", "sid", "abc", false},       // names are exact
      {".google.com", "NID", "abc", false},
      {"google.attacker.example", "SID", "abc", false},
      {"mygoogle.example", "SID", "abc", false},
      {".google.com.evil.example", "SID", "abc", false},
      {"notgoogle.com", "SID", "abc", false},
      {"youtube.attacker.example", "SID", "abc", false},
      {".example.com", "SID", "abc", false},
      {"google", "SID", "abc", false},
      {"", "SID", "abc", false},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share one EXPECT line.
    SCOPED_TRACE(std::string(c.domain) + " " + c.name);
    EXPECT_EQ(isGoogleSessionCookie(c.domain, c.name, c.value), c.signedIn);
  }
}

}  // namespace
}  // namespace tirn::runtime
