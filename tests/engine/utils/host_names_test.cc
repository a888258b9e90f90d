#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(AsciiLowercase, EveryByteAtEveryPositionOfAWord) {
  // The lowering works on sixteen bytes at once (the last block overlapping)
  // or, for short texts, eight and then one; each byte value goes through
  // every position of each, next to neighbours that sit at the edges of
  // 'A'-'Z' and of ASCII.
  const std::string neighbours = "@AZ[\x7F\x80\xC1\xDA";
  for (const std::size_t size : {7u, 15u, 19u, 40u}) {
    for (int value = 0; value < 256; ++value) {
      const char c = static_cast<char>(value);
      const char lowered = value >= 'A' && value <= 'Z' ? static_cast<char>(value + 32) : c;
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, neighbours[(at + value) % neighbours.size()]);
        text[at] = c;
        std::string expected;
        for (const char t : text) expected.push_back(t >= 'A' && t <= 'Z' ? static_cast<char>(t + 32) : t);
        ASSERT_EQ(expected[at], lowered);
        ASSERT_EQ(ascii_lowercase(text), expected) << "byte " << value << " at " << at << " of " << size;
      }
    }
  }
  EXPECT_EQ(ascii_lowercase(""), "");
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

// Answers are remembered per thread; far more names than remembered slots,
// asked twice in another order, must keep each name's own answer.
TEST(RegistrableDomain, ManyNamesAskedAgainKeepTheirOwnAnswers) {
  struct Case {
    std::string host;
    std::string domain;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0: cases.push_back({"a" + n + ".b.example.co.uk", "example.co.uk"}); break;
      case 1: cases.push_back({"s" + n + ".com", "s" + n + ".com"}); break;
      case 2: cases.push_back({"W" + n + ".Site" + n + ".ORG", "Site" + n + ".ORG"}); break;
      default: cases.push_back({"x" + std::string(70, 'y') + n + ".net", "x" + std::string(70, 'y') + n + ".net"});
    }
  }
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[round == 0 ? k : cases.size() - 1 - k];
      SCOPED_TRACE(c.host);
      ASSERT_EQ(split_registrable_domain(c.host).kind, SuffixKind::kRegistrable);
      ASSERT_EQ(registrable_domain(c.host), c.domain);
    }
  }
}

}  // namespace
}  // namespace tirn
