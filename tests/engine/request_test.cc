/*
 * Checks how Request::create turns an address, a source, a type and a method into the fields that
 * rule matching reads: lowered host and address, tokens, hostname hashes, party and scheme flags.
 * make() is the common way in and reports an unexpected refusal, while seahashes() builds the
 * expected hashes in order. Other tests repeat, interleave, drop and move requests, because a
 * thread remembers its latest source and reuses buffers, and neither may show in a result.
 * expect_same_request() does those comparisons field by field.
 */
#include "engine/request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/filters/network.h"
#include "engine/utils/seahash.h"

namespace tirn {
namespace {

// Keeps the order of the texts, which matters as the results are compared as whole vectors.
std::vector<std::uint64_t> seahashes(std::vector<std::string> texts) {
  std::vector<std::uint64_t> out;
  for (const std::string& text : texts) out.push_back(seahash(text));
  return out;
}

// A refusal fails the test but does not stop it: the caller gets an empty Request and its later
// checks run on that. Tests of refusals therefore call Request::create directly.
Request make(std::string_view url, std::string_view source = "", std::string_view type = "other",
             std::string_view method = "get") {
  auto request = Request::create(url, source, type, method);
  EXPECT_TRUE(request.has_value()) << url;
  return request.has_value() ? std::move(*request) : Request{};
}

TEST(Request, AddressFields) {
  // The outer blanks and the line feed are trimmed from url but kept in raw_url. In url only the
  // scheme and the host are lowered; the path and the query keep their case for rules that need
  // it, and lowercase_url serves the others.
  const Request request = make("  HTTP://Ads.Example.COM/Path/Banner.JS?A=B \n");
  // The host is lowered as URL parsers do, so host-name rules match it.
  EXPECT_EQ(request.url, "http://ads.example.com/Path/Banner.JS?A=B");
  EXPECT_EQ(request.hostname, "ads.example.com");
  EXPECT_EQ(request.lowercase_url, "http://ads.example.com/path/banner.js?a=b");
  EXPECT_EQ(request.raw_url, "  HTTP://Ads.Example.COM/Path/Banner.JS?A=B \n");
  // One hash for the whole host and one for the rest after each dot, longest first.
  EXPECT_EQ(request.hostname_hashes, seahashes({"ads.example.com", "example.com", "com"}));
  // Without a source there are no source hashes at all, rather than an empty list, and the request
  // counts as third-party.
  EXPECT_FALSE(request.source_hostname_hashes.has_value());
  EXPECT_TRUE(request.is_third_party);
}

// A host written in capitals is the same host: the request carries the
// rule's host name, its hash and its tokens.
TEST(Request, MixedCaseHostMeetsHostRule) {
  auto rule = NetworkFilter::parse("||ads.example.com^", false);
  ASSERT_TRUE(rule.has_value());
  const Request request = make("https://ADS.Example.com/x", "https://Site.example.org/");
  EXPECT_EQ(request.hostname, rule->hostname->view());
  ASSERT_TRUE(request.hostname_hashes.has_value());
  // The front hash is that of the full host, which is why it can be compared with the hash of the
  // rule's host name.
  EXPECT_EQ(request.hostname_hashes->front(), seahash(rule->hostname->view()));
  utils::TokenBuffer buffer;
  ASSERT_EQ(rule->get_tokens(buffer), TokenKind::kTokens);
  // Every token of the rule must occur in the request. If one were missing, a lookup by that token
  // would not reach the rule even though its pattern fits.
  for (const std::uint64_t token : buffer) {
    EXPECT_NE(std::find(request.tokens.begin(), request.tokens.end(), token), request.tokens.end());
  }
}

TEST(Request, Tokens) {
  // Tokens come from the lowered address in order of appearance, so CDN and Ads hash as cdn and
  // ads.
  std::vector<std::uint64_t> expected =
      seahashes({"https", "cdn", "example", "com", "ads", "banner", "js"});
  expected.push_back(0);
  EXPECT_EQ(make("https://CDN.example.com/Ads/banner.js").tokens, expected);
  // Always terminated by 0, even without a single token.
  EXPECT_EQ(make("a://b.c/d").tokens, std::vector<std::uint64_t>{0});

  std::string many = "https://a.example/";
  // This gives 302 possible tokens: "https", "example" and t0 to t299. The list is capped at 256
  // with the closing 0 included, so 255 remain.
  for (int i = 0; i < 300; ++i) many += "t" + std::to_string(i) + "/";
  const Request request = make(many);
  ASSERT_EQ(request.tokens.size(), 256u);
  EXPECT_EQ(request.tokens.back(), 0u);
  EXPECT_EQ(request.tokens[0], seahash("https"));
  // "https", "example", then t0..t252 ("a" is a single character).
  EXPECT_EQ(request.tokens[254], seahash("t252"));
}

TEST(Request, SchemesAndTypes) {
  struct Case {
    const char* url;
    const char* type;
    RequestType expected;
    bool is_http, is_https, is_supported;
  };
  // The scheme is read without regard to case, but the type text is not: "Script" falls back to
  // kOther. A websocket scheme overrides whatever type was given. An unsupported scheme is not
  // refused; the request is made with its type kept and is_supported false.
  const Case cases[] = {
      {"http://a.example/", "script", RequestType::kScript, true, false, true},
      {"https://a.example/", "Script", RequestType::kOther, false, true, true},
      {"https://a.example/", "", RequestType::kOther, false, true, true},
      {"wss://host.example/", "script", RequestType::kWebsocket, false, false, true},
      {"WS://host.example/", "image", RequestType::kWebsocket, false, false, true},
      {"ftp://a.example/", "image", RequestType::kImage, false, false, false},
      {"chrome-extension://abc/x", "document", RequestType::kDocument, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.type);
    const Request request = make(c.url, "", c.type);
    EXPECT_EQ(request.request_type, c.expected);
    EXPECT_EQ(request.is_http, c.is_http);
    EXPECT_EQ(request.is_https, c.is_https);
    EXPECT_EQ(request.is_supported, c.is_supported);
  }

  struct TypeText {
    const char* text;
    RequestType type;
  };
  // Several texts may share one type, and a text that is not known gives kOther instead of an
  // error, as "fetch" and the capital "IMAGE" show.
  const TypeText texts[] = {
      {"csp_report", RequestType::kCspReport}, {"document", RequestType::kDocument},
      {"main_frame", RequestType::kDocument},  {"font", RequestType::kFont},
      {"image", RequestType::kImage},          {"imageset", RequestType::kImage},
      {"media", RequestType::kMedia},          {"object", RequestType::kObject},
      {"object_subrequest", RequestType::kObject}, {"other", RequestType::kOther},
      {"ping", RequestType::kPing},            {"beacon", RequestType::kPing},
      {"script", RequestType::kScript},        {"stylesheet", RequestType::kStylesheet},
      {"sub_frame", RequestType::kSubdocument}, {"subdocument", RequestType::kSubdocument},
      {"websocket", RequestType::kWebsocket},  {"xhr", RequestType::kXmlhttprequest},
      {"xmlhttprequest", RequestType::kXmlhttprequest}, {"fetch", RequestType::kOther},
      {"IMAGE", RequestType::kOther},
  };
  for (const TypeText& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(request_type_from_str(t.text), t.type);
  }
}

TEST(Request, Methods) {
  struct Case {
    const char* text;
    std::optional<RequestMethod> method;
  };
  // Unlike types, methods ignore case. An empty text means that no method was given and yields
  // nullopt, while an unknown one yields kOther. "gett" shows that the whole text must match, not
  // just its start.
  const Case cases[] = {
      {"", std::nullopt},
      {"GET", RequestMethod::kGet},
      {"get", RequestMethod::kGet},
      {"Post", RequestMethod::kPost},
      {"HEAD", RequestMethod::kHead},
      {"connect", RequestMethod::kConnect},
      {"DELETE", RequestMethod::kDelete},
      {"options", RequestMethod::kOptions},
      {"patch", RequestMethod::kPatch},
      {"put", RequestMethod::kPut},
      {"propfind", RequestMethod::kOther},
      {"gett", RequestMethod::kOther},
      {"g\xC3\xA9t", RequestMethod::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(request_method_from_str(c.text), c.method);
    // Checks that create() passes the text through the same conversion, including the missing
    // method.
    EXPECT_EQ(make("https://a.example/", "", "other", c.text).method, c.method);
  }
}

TEST(Request, Party) {
  struct Case {
    const char* url;
    const char* source;
    bool third_party;
    bool has_source_hashes;
  };
  // Two hosts share a party if their registrable domains are equal. Since co.uk is a public
  // suffix, a.x.co.uk and b.x.co.uk meet in x.co.uk, but a.co.uk and b.co.uk do not meet. IP
  // addresses must be equal as a whole, so 0.0.1 is not a parent of 10.0.0.1. A trailing dot is
  // part of the name: example.com. and example.com are different parties. A source that does not
  // parse, such as about:blank, counts like no source.
  const Case cases[] = {
      {"https://a.example.com/", "", true, false},
      {"https://a.example.com/", "about:blank", true, false},
      {"https://a.example.com/", "https://b.example.com/", false, true},
      {"https://example.org/", "https://example.com/", true, true},
      {"https://ADS.Example.com/", "https://www.example.COM/page", false, true},
      {"https://a.x.co.uk/", "https://b.x.co.uk/", false, true},
      {"https://a.co.uk/", "https://b.co.uk/", true, true},
      {"http://192.168.0.1/", "http://192.168.0.2/", true, true},
      {"http://192.168.0.1/a", "http://192.168.0.1/b", false, true},
      // Hosts that end with the source's domain, or are it, and hosts that
      // only look as if they share it.
      {"https://notexample.com/", "https://example.com/", true, true},
      {"https://example.com/", "https://www.example.com/", false, true},
      {"https://a.co.uk/", "https://co.uk/", true, true},
      {"https://x.github.io/", "https://y.github.io/", true, true},
      {"https://github.io/", "https://y.github.io/", true, true},
      {"https://www.example.com./", "https://example.com./", false, true},
      {"https://www.example.com./", "https://example.com/", true, true},
      {"http://10.0.0.1/", "http://0.0.1/", true, true},
      {"http://a.b.localhost/", "http://c.b.localhost/", false, true},
      {"http://a.localhost/", "http://localhost/", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " from " + c.source);
    const Request request = make(c.url, c.source);
    EXPECT_EQ(request.is_third_party, c.third_party);
    EXPECT_EQ(request.source_hostname_hashes.has_value(), c.has_source_hashes);
  }
  // The source host is lowered before hashing, just like the host of the address, so rules on
  // source domains need no case handling.
  EXPECT_EQ(make("https://a.example/", "https://WWW.Example.org/").source_hostname_hashes,
            seahashes({"www.example.org", "example.org", "org"}));
}

// Every field but the pair set, which has no comparison.
void expect_same_request(const Request& a, const Request& b) {
  EXPECT_EQ(a.url, b.url);
  EXPECT_EQ(a.hostname, b.hostname);
  EXPECT_EQ(a.lowercase_url, b.lowercase_url);
  EXPECT_EQ(a.tokens, b.tokens);
  EXPECT_EQ(a.raw_url, b.raw_url);
  EXPECT_EQ(a.hostname_hashes, b.hostname_hashes);
  EXPECT_EQ(a.source_hostname_hashes, b.source_hostname_hashes);
  EXPECT_EQ(a.is_http, b.is_http);
  EXPECT_EQ(a.is_https, b.is_https);
  EXPECT_EQ(a.is_supported, b.is_supported);
  EXPECT_EQ(a.is_third_party, b.is_third_party);
  EXPECT_EQ(a.method, b.method);
  EXPECT_EQ(a.request_type, b.request_type);
}

TEST(Request, RepeatedSourceGivesWhatAFirstSightGives) {
  // The source of the latest request is remembered: a request must come out
  // the same whether its source was just seen, seen before another one, or
  // is new, also for a source that does not parse, one too long to be kept,
  // a source equal to the address, and a source whose host is the address's.
  const std::string long_source = "https://long.example.org/" + std::string(5000, 'p');
  // The first two sources differ only in case, so they name the same host through different texts.
  const std::string sources[] = {"https://www.example.com/page", "https://WWW.Example.COM/page",
                                 "", "about:blank", long_source, "https://cdn.example.com/x",
                                 "https://other.example.net/"};
  const std::string urls[] = {"https://cdn.example.com/x", "https://ads.example.net/a.js",
                              "https://example.com/"};
  for (const std::string& url : urls) {
    for (const std::string& source : sources) {
      SCOPED_TRACE(url + " from " + source.substr(0, 40));
      // The request before this one had a different source, so here the source is not the
      // remembered one; the next call repeats it at once.
      const Request first = make(url, source);
      const Request again = make(url, source);
      // The result is dropped on purpose: the call only puts another source in the memory, so the
      // third request must work its source out again.
      make("https://unrelated.example.io/", "https://unrelated.example.io/page");
      const Request after_another = make(url, source);
      expect_same_request(first, again);
      expect_same_request(first, after_another);
    }
  }
  // Here the source is the very same text as the address, so the two lists of hashes must be equal
  // and the request first-party.
  const Request own = make("https://a.example.org/p", "https://a.example.org/p");
  EXPECT_FALSE(own.is_third_party);
  EXPECT_EQ(own.source_hostname_hashes, own.hostname_hashes);
  // A source too long to be remembered must still be evaluated in full, not cut off or treated as
  // missing.
  const Request from_long = make("https://x.example.org/", long_source);
  EXPECT_FALSE(from_long.is_third_party);
  EXPECT_EQ(from_long.source_hostname_hashes, seahashes({"long.example.org", "example.org", "org"}));
}

TEST(Request, ReusedBuffersLeaveNothingBehind) {
  // A dropped request's buffers serve the next request of the thread: what
  // the next one holds must not depend on what came before, whether that
  // was longer, shorter, too large to keep, moved from, or nothing at all
  // (a fresh thread).
  const std::string huge = "https://big.example.com/" + std::string(20000, 'q') + "?a=b";
  const std::string cases[][2] = {
      {"https://ads.example.net/a.js?x=1", "https://www.example.com/page"},
      {"https://a.b/", ""},
      {"https://cdn.example.com/" + std::string(300, 'z'), "https://cdn.example.com/"},
      {"http://one.two.three.example.co.uk/p/Q", "about:blank"},
  };
  std::vector<Request> fresh;
  // A new thread has no buffers from earlier requests. The order of the cases still matters a
  // little, as each later case here follows the ones before it.
  std::thread([&] {
    for (const auto& c : cases) fresh.push_back(make(c[0], c[1]));
  }).join();
  // One earlier request with very large fields, one with tiny ones and one in between, so that the
  // next request has to shrink as well as grow what it takes over.
  const std::string before[] = {huge, "https://x.y/", "https://long.example.org/" + std::string(900, 'p')};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (const std::string& earlier : before) {
      SCOPED_TRACE(cases[i][0].substr(0, 40) + " after " + earlier.substr(0, 30));
      { const Request dropped = make(earlier, earlier); }
      {
        // Both objects die at the end of the block, taken first and then the moved-from one. The
        // emptied object must not hand on buffers that now belong to the other.
        Request moved = make(earlier, "");
        const Request taken = std::move(moved);
      }
      // The source of the earlier request is remembered at this point too, so the comparison
      // covers both kinds of carried-over state.
      expect_same_request(make(cases[i][0], cases[i][1]), fresh[i]);
    }
  }
  // Made from parts, after a dropped request with every buffer filled.
  { const Request dropped = make(huge, "https://big.example.com/"); }
  // The overload that takes enum values goes through the same buffers, so it must replace all that
  // the larger request left in them.
  const Request parts =
      *Request::create("https://a.b/c", "https://x.y/", RequestType::kScript, RequestMethod::kGet);
  EXPECT_EQ(parts.hostname, "a.b");
  EXPECT_EQ(parts.lowercase_url, "https://a.b/c");
  EXPECT_EQ(parts.hostname_hashes, seahashes({"a.b", "b"}));
  EXPECT_EQ(parts.source_hostname_hashes, seahashes({"x.y", "y"}));
}

// The typed factory and the texts of the C interface make the same request.
TEST(Request, TypedFactoryMatchesTheTexts) {
  struct Case {
    const char* url;
    const char* source;
    const char* type_text;
    const char* method_text;
    RequestType type;
    std::optional<RequestMethod> method;
  };
  // An empty method text corresponds to nullopt. In the wss row both factories are given the type
  // for xhr and both must turn it into kWebsocket.
  const Case cases[] = {
      {"https://a.example/", "https://a.example/", "document", "get", RequestType::kDocument, RequestMethod::kGet},
      {"https://cdn.b.example/x.js", "https://a.example/", "script", "POST", RequestType::kScript, RequestMethod::kPost},
      {"wss://a.example/live", "https://a.example/", "xhr", "", RequestType::kXmlhttprequest, std::nullopt},
      {"https://t.example/p", "", "beacon", "put", RequestType::kPing, RequestMethod::kPut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto typed = Request::create(c.url, c.source, c.type, c.method);
    ASSERT_TRUE(typed.has_value());
    expect_same_request(*typed, make(c.url, c.source, c.type_text, c.method_text));
  }
  // The expectation above compares the two factories only with each other; this one pins the
  // override to kWebsocket itself.
  EXPECT_EQ(Request::create("wss://a.example/", "", RequestType::kImage, RequestMethod::kGet)->request_type,
            RequestType::kWebsocket);
  EXPECT_FALSE(Request::create("about:blank", "", RequestType::kDocument, RequestMethod::kGet).has_value());
}

TEST(Request, Refusals) {
  const char* cases[] = {"", "http://", "http:", "file:///etc", "about:blank",
                         "data:text/plain,x", "1http://a", "http//a"};
  for (const char* url : cases) {
    SCOPED_TRACE(url);
    auto request = Request::create(url, "https://a.example/", "document", "get");
    // Stops here if a request was made after all, since error() may be read only when there is no
    // value.
    ASSERT_FALSE(request.has_value());
    EXPECT_EQ(request.error(), RequestError::kNoHost);
  }
}

TEST(HostnameHashes, LabelSuffixes) {
  // The hashes are cut purely at dots, with no look at public suffixes, so "com" is included.
  EXPECT_EQ(request::hostname_hashes_from_labels("a.b.example.com"),
            seahashes({"a.b.example.com", "b.example.com", "example.com", "com"}));
  // The dot at the end stays on each suffix, and no empty suffix follows it. A leading dot, as in
  // ".com", stays in the whole text and is gone in the next suffix.
  EXPECT_EQ(request::hostname_hashes_from_labels("example.com."),
            seahashes({"example.com.", "com."}));
  EXPECT_EQ(request::hostname_hashes_from_labels(".com"), seahashes({".com", "com"}));
  EXPECT_EQ(request::hostname_hashes_from_labels("localhost"), seahashes({"localhost"}));
  // An empty host gives no list at all, not a list with the hash of an empty text.
  EXPECT_FALSE(request::hostname_hashes_from_labels("").has_value());

  // Far more labels than any parsed host has: every suffix still comes, in order.
  std::string many;
  // 300 numbered labels plus "com" make 301 labels and 300 dots, so 301 hashes are expected,
  // counting the full name.
  for (int i = 0; i < 300; ++i) many += "l" + std::to_string(i) + ".";
  many += "com";
  std::vector<std::string> suffixes = {many};
  // Writing the bound as i + 1 avoids subtracting from an unsigned size and leaves out a dot in
  // last place, which would add an empty suffix.
  for (std::size_t i = 0; i + 1 < many.size(); ++i) {
    if (many[i] == '.') suffixes.push_back(many.substr(i + 1));
  }
  EXPECT_EQ(request::hostname_hashes_from_labels(many), seahashes(suffixes));
}

TEST(Request, HugeAddresses) {
  // The path is one run of 4,194,304 letters. It must become a single token without a length
  // limit, while the single letters "a" in the host and "b" at the end give none.
  const std::string huge = "https://a.example/" + std::string(1 << 22, 'a') + "/b";
  // The same text serves as the source, so a source of this size is also processed, and it makes
  // the request first-party.
  const Request request = make(huge, huge);
  EXPECT_EQ(request.tokens.size(), 4u);  // https, example, the long run, then 0
  EXPECT_FALSE(request.is_third_party);
}

}  // namespace
}  // namespace tirn
