// Any bytes as a request: the input is split into address, source address,
// type and method at its first three line feeds. Building the request must
// answer with a request or RequestError, never crash or read out of bounds,
// and an accepted request must keep its invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/request.h"
#include "engine/url_parser/url_parser.h"

namespace {

std::string_view next_field(std::string_view& rest) {
  const std::size_t newline = rest.find('\n');
  const std::string_view field = rest.substr(0, newline);
  rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view url = next_field(rest);
  const std::string_view source = next_field(rest);
  const std::string_view type = next_field(rest);
  const std::string_view method = rest;

  if (auto parsed = tirn::url_parser::parse_url(url)) {
    if (parsed->host_start >= parsed->host_end || parsed->host_end > parsed->url.size()) {
      __builtin_trap();
    }
    if (parsed->domain_start > parsed->domain_end ||
        parsed->domain_end != parsed->host_end - parsed->host_start) {
      __builtin_trap();
    }
    (void)parsed->domain();
  }
  // The host-only parse and the parse without the domain look-up agree with
  // the full one, for both addresses.
  for (const std::string_view text : {url, source}) {
    const auto full = tirn::url_parser::parse_url(text);
    std::string storage;
    const auto host = tirn::url_parser::parse_url_host(text, storage);
    const auto unresolved = tirn::url_parser::parse_url_unresolved(text);
    if (full.has_value() != host.has_value() || full.has_value() != unresolved.has_value()) {
      __builtin_trap();
    }
    if (full && (*host != full->hostname() || unresolved->url != full->url)) __builtin_trap();
  }

  auto request = tirn::Request::create(url, source, type, method);
  if (!request) return 0;
  if (request->tokens.empty() || request->tokens.back() != 0 || request->tokens.size() > 256) {
    __builtin_trap();
  }
  if (request->hostname.empty() || request->url.find(request->hostname) == std::string::npos) {
    __builtin_trap();
  }
  for (const unsigned char c : request->hostname) {
    if (c >= 'A' && c <= 'Z') __builtin_trap();
  }
  if (request->lowercase_url.size() != request->url.size()) __builtin_trap();
  if (request->raw_url != url) __builtin_trap();
  if (!request->hostname_hashes || request->hostname_hashes->empty()) __builtin_trap();
  return 0;
}
