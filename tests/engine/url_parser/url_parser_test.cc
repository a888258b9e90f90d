#include "engine/url_parser/url_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace tirn::url_parser {
namespace {

TEST(ParseUrl, Normalisation) {
  struct Case {
    const char* label;
    std::string input;
    std::string url;
    std::string hostname;
    std::string domain;
  };
  const Case cases[] = {
      // Scheme and host are lowered (hosts compare without case); the rest keeps its case.
      {"case", "HTTP://Example.COM/Path?Q=A#F", "http://example.com/Path?Q=A#F", "example.com",
       "example.com"},
      {"trimmed", " \n\thttps://a.example.com/x \r\n", "https://a.example.com/x",
       "a.example.com", "example.com"},
      {"no slashes", "http:example.com", "http://example.com", "example.com", "example.com"},
      {"backslashes", "http:\\\\example.com\\a", "http://example.com\\a", "example.com",
       "example.com"},
      {"mixed slashes", "https:/\\/\\example.com/a", "https://example.com/a", "example.com",
       "example.com"},
      {"three slashes", "http:///example.com/x", "http://example.com/x", "example.com",
       "example.com"},
      {"user and password", "http://user:Pass@a.example/", "http://user:Pass@a.example/",
       "a.example", "a.example"},
      {"user and colon", "http://user:@a.example/", "http://user@a.example/", "a.example",
       "a.example"},
      {"lone colon", "http://:@a.example/", "http://a.example/", "a.example", "a.example"},
      {"empty userinfo", "http://@a.example/", "http://a.example/", "a.example", "a.example"},
      {"space in user", "http://us er@a.example/", "http://us%20er@a.example/", "a.example",
       "a.example"},
      {"later colon and at", "http://a:b:c@d@e.example/", "http://a:b%3Ac%40d@e.example/",
       "e.example", "e.example"},
      {"non-ascii user", "http://\xC3\xA9@a.example/", "http://%C3%A9@a.example/", "a.example",
       "a.example"},
      {"at in path", "http://a.example/x@y", "http://a.example/x@y", "a.example", "a.example"},
      {"ipv6 with port", "https://[::1]:8080/x", "https://[::1]:8080/x", "[::1]", "[::1]"},
      {"ipv4", "http://192.168.0.1/", "http://192.168.0.1/", "192.168.0.1", "192.168.0.1"},
      {"port", "http://A.example:81/", "http://a.example:81/", "a.example", "a.example"},
      {"tab in host", "http://exa\tmple.com/", "http://example.com/", "example.com",
       "example.com"},
      {"idna host", "https://B\xC3\xBC" "cher.de/P", "https://xn--bcher-kva.de/P",
       "xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"percent kept", "http://a%41.example/", "http://a%41.example/", "a%41.example",
       "a%41.example"},
      {"suffix only", "http://co.uk/", "http://co.uk/", "co.uk", "co.uk"},
      {"registrable under suffix", "http://x.a.co.uk/", "http://x.a.co.uk/", "x.a.co.uk",
       "a.co.uk"},
      {"not special", "Foo://Host.Example/P\\q", "foo://host.example/P\\q", "host.example",
       "host.example"},
      {"not special backslash is host", "foo://a\\b/", "foo://a\\b/", "a\\b", "a\\b"},
      {"query ends host", "http://a.example?x", "http://a.example?x", "a.example", "a.example"},
      {"port colon before the last at", "http://a:b@c:d@e.example:81/", "http://a:b%40c%3Ad@e.example:81/",
       "e.example", "e.example"},
      {"bracket in user information", "http://[x@Y]/", "http://%5Bx@y]/", "y]", "y]"},
      {"backslash ends a special authority", "http://u@A.example\\v@w/", "http://u@a.example\\v@w/",
       "a.example", "a.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<ParsedUrl> parsed = parse_url(c.input);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->url, c.url);
    EXPECT_EQ(parsed->hostname(), c.hostname);
    EXPECT_EQ(parsed->domain(), c.domain);
    EXPECT_EQ(parsed->scheme(), c.url.substr(0, c.url.find(':')));
    EXPECT_LT(parsed->host_start, parsed->host_end);

    // The host alone, without the rest of the text or the domain look-up.
    std::string storage;
    const std::optional<std::string_view> host = parse_url_host(c.input, storage);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(*host, c.hostname);
    // A host already in normal form is not copied.
    const bool in_input = host->data() >= c.input.data() &&
                          host->data() + host->size() <= c.input.data() + c.input.size();
    EXPECT_EQ(in_input, storage.empty());
    EXPECT_EQ(parse_url_unresolved(c.input)->url, c.url);
    EXPECT_EQ(parse_url_unresolved(c.input)->domain(), c.hostname);
  }
}

TEST(ParseUrl, Refusals) {
  const char* cases[] = {
      "", "   ", "http://", "http:", "http://user@/", "http:///", "file:///etc", "FILE://x/",
      "about:blank", "data:text/plain,x", "javascript:alert(1)", "mailto:a@b.example",
      "foo:/x", "1http://a", "http//a", "ht tp://a", "://a", "http://\xC3x.de/",
  };
  for (const char* input : cases) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(parse_url(input).has_value());
    std::string storage;
    EXPECT_FALSE(parse_url_host(input, storage).has_value());
    EXPECT_FALSE(parse_url_unresolved(input).has_value());
  }
}

TEST(HostnameParse, HostlessAddressesNormalise) {
  const std::optional<Hostname> about = Hostname::parse("About:Blank");
  ASSERT_TRUE(about.has_value());
  EXPECT_EQ(about->serialization, "about:Blank");
  EXPECT_EQ(about->scheme_end, 5u);
  EXPECT_EQ(about->host_start, 6u);
  EXPECT_EQ(about->host_end, 6u);
}

TEST(ParseUrl, HugeAndBrokenInput) {
  const std::string long_path = "https://a.example/" + std::string(1 << 20, 'x');
  ASSERT_TRUE(parse_url(long_path).has_value());
  EXPECT_EQ(parse_url(long_path)->url.size(), long_path.size());
  // Hosts longer than any resolvable name are refused: every label suffix
  // of a host gets hashed, so a megabyte of labels would stall the engine.
  const std::string long_host = "https://" + std::string(1 << 20, 'a') + ".example/";
  EXPECT_FALSE(parse_url(long_host).has_value());
  const std::string many_labels = "https://" + [] {
    std::string labels;
    for (int i = 0; i < 100000; ++i) labels += "a.";
    return labels;
  }() + "example/";
  EXPECT_FALSE(parse_url(many_labels).has_value());
  const std::string longest = std::string(240, 'a') + ".example.com";  // 252 bytes
  ASSERT_TRUE(parse_url("https://" + longest + "/").has_value());
  EXPECT_TRUE(parse_url("https://" + longest + "a./").has_value());
  EXPECT_FALSE(parse_url("https://" + longest + "ab./").has_value());
  const std::string long_userinfo = "https://" + std::string(1 << 16, '\xFF') + "@a.example/";
  ASSERT_TRUE(parse_url(long_userinfo).has_value());
  EXPECT_EQ(parse_url(long_userinfo)->hostname(), "a.example");
  (void)parse_url(std::string("http://[\x00\xFF", 9));
  (void)parse_url("http://[[[::");
}

}  // namespace
}  // namespace tirn::url_parser

namespace tirn::url_parser {
namespace {

TEST(ParseUrl, AuthorityBytesFoundAtEveryOffset) {
  // The authority is scanned sixteen bytes at a time: each byte that ends
  // the host or changes it must be found at every offset in and across
  // those blocks.
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string a(length, 'a');
    SCOPED_TRACE("host length " + std::to_string(length));
    for (const char* end : {"/p", "?q", "#f", "\\p"}) {
      const auto parsed = parse_url("https://" + a + end);
      ASSERT_TRUE(parsed.has_value()) << end;
      EXPECT_EQ(parsed->hostname(), a) << end;
      EXPECT_EQ(parsed->url, "https://" + a + end);
    }
    // Not special: a backslash is part of the host.
    const auto other = parse_url("foo://" + a + "\\p/x");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->hostname(), a + "\\p");
    const auto port = parse_url("https://" + a + ":8080/x");
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->hostname(), a);
    EXPECT_EQ(port->url, "https://" + a + ":8080/x");
    const auto user = parse_url("https://" + a + "@h.example/x");
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->hostname(), "h.example");
    EXPECT_EQ(user->url, "https://" + a + "@h.example/x");
    const auto tab = parse_url("https://" + a + "\tb.example/x");
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->hostname(), a + "b.example");
    const auto bracket = parse_url("https://" + a + "[::1]:80/x");
    ASSERT_TRUE(bracket.has_value());
    EXPECT_EQ(bracket->hostname(), a + "[::1]");
    const auto idn = parse_url("https://" + a + "\xC3\xA9.example/x");
    ASSERT_TRUE(idn.has_value());
    EXPECT_EQ(idn->hostname().substr(0, 4), "xn--");
    // Nothing ends the authority: the host runs to the end.
    const auto whole = parse_url("https://" + a + ".example");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->hostname(), a + ".example");
  }
}

}  // namespace
}  // namespace tirn::url_parser
