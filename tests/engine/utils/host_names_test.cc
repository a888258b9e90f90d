#include <gtest/gtest.h>

#include <string>

#include "engine/utils/idna.h"
#include "engine/utils/public_suffix.h"

namespace tirn {
namespace {

TEST(HostToAscii, Table) {
  struct Case {
    const char* label;
    std::string input;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ascii lowered", "ADS.Example.COM", "ads.example.com"},
      {"hyphens 3-4 kept", "r3---sn-abc.googlevideo.com", "r3---sn-abc.googlevideo.com"},
      {"leading hyphen kept", "-x.com", "-x.com"},
      {"underscore kept", "a_b.example", "a_b.example"},
      {"unicode to punycode", "b\xC3\xBC" "cher.de", "xn--bcher-kva.de"},
      {"unicode upper mapped", "B\xC3\x9C" "CHER.de", "xn--bcher-kva.de"},
      {"invalid utf-8", "\xC3" "x.de", std::nullopt},
      {"disallowed code point", "a\xE2\x80\xAE" "b.com", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(host_to_ascii(c.input), c.expected);
  }
}

TEST(RegistrableDomain, Table) {
  struct Case {
    const char* host;
    const char* domain;
    SuffixKind kind;
  };
  const Case cases[] = {
      {"a.b.example.com", "example.com", SuffixKind::kRegistrable},
      {"example.co.uk", "example.co.uk", SuffixKind::kRegistrable},
      {"www.example.co.uk", "example.co.uk", SuffixKind::kRegistrable},
      {"co.uk", "co.uk", SuffixKind::kSuffixOnly},
      {"com", "com", SuffixKind::kSuffixOnly},
      {"localhost", "localhost", SuffixKind::kSuffixOnly},
      {"192.168.0.1", "192.168.0.1", SuffixKind::kRefused},
      {"[::1]", "[::1]", SuffixKind::kRefused},
      {"", "", SuffixKind::kRefused},
      {"WWW.Example.COM", "Example.COM", SuffixKind::kRegistrable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const DomainSplit split = split_registrable_domain(c.host);
    EXPECT_EQ(split.kind, c.kind);
    EXPECT_EQ(registrable_domain(c.host), c.domain);
  }
}

}  // namespace
}  // namespace tirn
