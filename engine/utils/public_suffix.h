#pragma once
#include <cstddef>
#include <string_view>

namespace tirn {

// How the public-suffix lookup saw a host name.
enum class SuffixKind {
  kRegistrable,  // a label stands beyond the public suffix ("a.example.co.uk")
  kSuffixOnly,   // the name is itself a public suffix ("co.uk", "localhost")
  kRefused,      // not a domain name: empty, an IP address, an empty label
};

// The registrable part of `host`: `domain_start` is where it begins inside
// `host` (0 when the whole host counts). For kSuffixOnly the domain is the
// whole name; for kRefused it is the whole text, so an IP address is its own
// domain. Uses libpsl with Debian's public-suffix data; the data is loaded
// once per process, safely under concurrent first use.
struct DomainSplit {
  SuffixKind kind;
  std::size_t domain_start;
};
DomainSplit split_registrable_domain(std::string_view host);

// The registrable domain of `host` as a view into it.
inline std::string_view registrable_domain(std::string_view host) {
  return host.substr(split_registrable_domain(host).domain_start);
}

// True for a dotted IPv4 address or a bracketed IPv6 literal.
bool is_ip_address(std::string_view host);

}  // namespace tirn
