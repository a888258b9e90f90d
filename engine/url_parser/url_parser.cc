#include "engine/url_parser/url_parser.h"

#include "engine/utils/public_suffix.h"

namespace tirn::url_parser {

namespace {

// No name that DNS can resolve is longer (a bracketed IPv6 literal is far
// shorter). Longer hosts are refused because every label suffix of a host is
// hashed, for the request and for the cosmetic query, which is quadratic in
// the host's length: a page address with a megabyte-long host would hold the
// engine for minutes.
constexpr std::size_t kMaxHostLength = 253;

}  // namespace

std::optional<ParsedUrl> parse_url_unresolved(std::string_view text) {
  std::optional<Hostname> parsed = Hostname::parse(text);
  if (!parsed || parsed->host_start >= parsed->host_end) return std::nullopt;
  // One trailing dot is allowed on top of the longest name.
  if (parsed->host_end - parsed->host_start > kMaxHostLength + 1) return std::nullopt;

  ParsedUrl url;
  url.url = std::move(parsed->serialization);
  url.scheme_end = parsed->scheme_end;
  url.host_start = parsed->host_start;
  url.host_end = parsed->host_end;
  url.domain_start = 0;
  url.domain_end = url.host_end - url.host_start;
  return url;
}

std::optional<ParsedUrl> parse_url(std::string_view text) {
  std::optional<ParsedUrl> url = parse_url_unresolved(text);
  // A name the lookup refuses (an IP address, say) is its own domain.
  if (url) url->domain_start = split_registrable_domain(url->hostname()).domain_start;
  return url;
}

std::optional<std::string_view> parse_url_host(std::string_view text, std::string& storage) {
  const std::optional<std::string_view> host = Hostname::parse_host(text, storage);
  if (!host || host->empty() || host->size() > kMaxHostLength + 1) return std::nullopt;
  return host;
}

}  // namespace tirn::url_parser
