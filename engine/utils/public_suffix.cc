#include "engine/utils/public_suffix.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <string>

#include "engine/utils/idna.h"

namespace tirn {
namespace {

const psl_ctx_t* psl() {
  static const psl_ctx_t* const context = [] {
    // The newest of libpsl's built-in data and Debian's publicsuffix file.
    const psl_ctx_t* latest = psl_latest(TIRN_PSL_FILE);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return context;
}

}  // namespace

bool is_ip_address(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    std::string inner(host.substr(1, host.size() - 2));
    unsigned char buffer[16];
    return inet_pton(AF_INET6, inner.c_str(), buffer) == 1;
  }
  if (host.empty() || host.size() > 15) return false;
  std::string text(host);
  unsigned char buffer[4];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1;
}

DomainSplit split_registrable_domain(std::string_view host) {
  const DomainSplit whole{SuffixKind::kRefused, 0};
  if (host.empty() || is_ip_address(host)) return whole;
  if (host.front() == '.' || host.find("..") != std::string_view::npos) return whole;
  if (host.find('\0') != std::string_view::npos) return whole;
  const psl_ctx_t* context = psl();
  if (context == nullptr) return whole;

  // libpsl expects lower case; the split is the same for the original text
  // because lowering ASCII keeps every byte's position.
  const std::string lowered = ascii_lowercase(host);
  if (const char* registrable = psl_registrable_domain(context, lowered.c_str())) {
    return {SuffixKind::kRegistrable, static_cast<std::size_t>(registrable - lowered.c_str())};
  }
  return {SuffixKind::kSuffixOnly, 0};
}

}  // namespace tirn
