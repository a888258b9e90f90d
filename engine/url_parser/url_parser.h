// Parsed request and page addresses: the normalised text, its host and the
// host's registrable domain. Only the request model consumes these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/url_parser/parser.h"

namespace tirn::url_parser {

// An address with a non-empty host. The host is lower-case ASCII (URL
// parsers compare hosts that way); the rest keeps its letter case.
struct ParsedUrl {
  std::string url;             // the normalised address
  std::size_t scheme_end = 0;  // length of the scheme
  std::size_t host_start = 0;  // host range in `url`; host_start < host_end
  std::size_t host_end = 0;
  std::size_t domain_start = 0;  // registrable domain, relative to host_start;
  std::size_t domain_end = 0;    // domain_end is always the host's length

  std::string_view scheme() const { return std::string_view(url).substr(0, scheme_end); }
  std::string_view hostname() const {
    return std::string_view(url).substr(host_start, host_end - host_start);
  }
  std::string_view domain() const {
    return hostname().substr(domain_start, domain_end - domain_start);
  }
};

// nullopt when the address does not normalise or has no host ("http://",
// "about:blank", "data:...", "mailto:...").
std::optional<ParsedUrl> parse_url(std::string_view text);

// parse_url without the registrable-domain look-up, for callers that need
// the domain only now and then (registrable_domain() of the host gives it):
// domain() is the whole host. Succeeds and fails exactly as parse_url does.
std::optional<ParsedUrl> parse_url_unresolved(std::string_view text);

// Only the host of parse_url(text), for addresses of which nothing else is
// wanted; nullopt exactly where parse_url fails. The view points into
// `text` when the host is already in normal form, else into `storage`.
std::optional<std::string_view> parse_url_host(std::string_view text, std::string& storage);

}  // namespace tirn::url_parser
