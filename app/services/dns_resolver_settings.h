// The encrypted resolver the DNS shield points the system at: a public
// ad-blocking DNS service that answers DNS-over-HTTPS ("/dns-query") and
// DNS-over-TLS on the same addresses. The one place these values live; the
// stored DNS profile carries the same defaults (a test holds them equal).
#pragma once

#include <string>
#include <vector>

#include "platform/system_dns_settings.h"

namespace tirn::services {

struct DnsResolverSettings {
  // In this order: first IPv4, second IPv4, first IPv6, second IPv6.
  std::vector<std::string> addresses = {"94.140.14.14", "94.140.15.15", "2a10:50c0::ad1:ff", "2a10:50c0::ad2:ff"};
  std::string dohURL = "https://dns.adguard-dns.com/dns-query";
  std::string tlsServerName = "dns.adguard-dns.com";
  std::string description = "Tirn Global DNS Shield";

  platform::EncryptedDnsResolver encrypted() const { return {addresses, tlsServerName}; }
};

}  // namespace tirn::services
