// `Request`: the engine's model of one request or page, made once from the
// request address, the source page address, the request type and the method
// (as enums, or as the texts the C interface passes) and only read
// afterwards. Every network check and cosmetic query goes through
// one. A Request owns all its texts and is an ordinary value.
//
// Letter case: the host is lower-cased as URL parsers do, so "ADS.Example.com"
// is the same host as "ads.example.com"; `url` keeps the letter case of
// everything else (for kMatchCase rules), `lowercase_url` lowers A-Z.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utils/bigram_filter.h"
#include "engine/utils/expected.h"

namespace tirn {

// One-byte type code. Codes 0, 3, 4 and 15 are reserved and never produced.
enum class RequestType : std::uint8_t {
  kCspReport = 1,       // "csp_report"
  kDocument = 2,        // "document", "main_frame"
  kFont = 5,            // "font"
  kImage = 6,           // "image", "imageset"
  kMedia = 7,           // "media"
  kObject = 8,          // "object", "object_subrequest"
  kOther = 9,           // "other" and every unknown text
  kPing = 10,           // "ping", "beacon"
  kScript = 11,         // "script"
  kStylesheet = 12,     // "stylesheet"
  kSubdocument = 13,    // "sub_frame", "subdocument"
  kWebsocket = 14,      // "websocket", and every ws/wss request
  kXmlhttprequest = 16, // "xhr", "xmlhttprequest"
};

// The type of a type text, compared exactly (case-sensitive); kOther for
// anything unknown.
RequestType request_type_from_str(std::string_view text);

enum class RequestMethod : std::uint8_t {
  kConnect = 0,
  kDelete = 1,
  kGet = 2,
  kHead = 3,
  kOptions = 4,
  kPatch = 5,
  kPost = 6,
  kPut = 7,
  kOther = 8,  // any other non-empty text
};

// The method of a method text, ASCII letters compared without case; nullopt
// for the empty text.
std::optional<RequestMethod> request_method_from_str(std::string_view text);

enum class RequestError : std::uint8_t {
  kNoHost = 0,  // the request address did not parse or has no host
};

struct Request {
  std::string url;            // normalised address, host lower-cased
  std::string hostname;       // the host of `url`
  std::string lowercase_url;  // `url` with A-Z lowered
  std::vector<std::uint64_t> tokens;  // token hashes of `lowercase_url`, then one 0
  std::string raw_url;        // the address exactly as passed in
  // Label-suffix hashes of `hostname` (always present for a parsed address).
  std::optional<std::vector<std::uint64_t>> hostname_hashes;
  // Label-suffix hashes of the source host; absent when the source address
  // does not parse.
  std::optional<std::vector<std::uint64_t>> source_hostname_hashes;
  bool is_http = false;
  bool is_https = false;
  bool is_supported = false;  // http, https, ws or wss
  // The registrable domains differ, or the source address does not parse.
  bool is_third_party = true;
  std::optional<RequestMethod> method;  // absent for an empty method text
  RequestType request_type = RequestType::kOther;
  // The byte pairs of `lowercase_url` and `hostname`: the rule tests skip
  // searching for a pattern with a pair that is not there.
  BigramFilter pairs;

  Request() = default;
  Request(const Request&) = default;
  Request(Request&&) noexcept = default;
  Request& operator=(const Request&) = default;
  Request& operator=(Request&&) noexcept = default;
  // Leaves its text and hash buffers to the next request made on this
  // thread: for a request that is made, checked and dropped, allocating them
  // is the largest single cost.
  ~Request();

  // Builds the request; kNoHost when `url` gives no host. A source address
  // that does not parse (the empty text included) is not an error: it makes
  // the request third party. A ws or wss address is always kWebsocket;
  // `method` is absent for a request whose method is not known.
  static Expected<Request, RequestError> create(std::string_view url, std::string_view source_url,
                                                RequestType type,
                                                std::optional<RequestMethod> method);

  // The same from the texts of the C interface ("document", "get"): the type
  // as request_type_from_str reads it, the method as
  // request_method_from_str does.
  static Expected<Request, RequestError> create(std::string_view url, std::string_view source_url,
                                                std::string_view request_type,
                                                std::string_view method);
};

namespace request {

// SeaHash of the whole host, then of the text after every '.' that is not
// the last byte ("a.b.com" -> "a.b.com", "b.com", "com"); nullopt for "".
std::optional<std::vector<std::uint64_t>> hostname_hashes_from_labels(std::string_view host);

}  // namespace request
}  // namespace tirn
