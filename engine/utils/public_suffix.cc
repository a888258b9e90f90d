#include "engine/utils/public_suffix.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/utils/fxhash.h"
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

DomainSplit split_uncached(std::string_view host) {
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

// libpsl walks its suffix graph for every label of a name, well over a
// microsecond per name, and every request asks it twice (the address and
// its source); pages repeat a handful of hosts, so each thread keeps the
// latest answer per slot for names up to kMaxHost bytes. The answer is a
// pure function of the exact bytes, so a hit is the same answer.
class SplitCache {
 public:
  static constexpr std::size_t kSlots = 512;
  static constexpr std::size_t kMaxHost = 62;

  DomainSplit get(std::string_view host) {
    if (host.empty() || host.size() > kMaxHost) return split_uncached(host);
    Slot& slot = slots_[fxhash_str(host) % kSlots];
    if (slot.size == host.size() && std::memcmp(slot.text, host.data(), host.size()) == 0) {
      return slot.split;
    }
    const DomainSplit split = split_uncached(host);
    slot.size = static_cast<std::uint8_t>(host.size());
    std::memcpy(slot.text, host.data(), host.size());
    slot.split = split;
    return split;
  }

 private:
  struct Slot {
    std::uint8_t size = 0xFF;  // no name: longer than kMaxHost
    char text[kMaxHost];
    DomainSplit split{SuffixKind::kRefused, 0};
  };
  std::array<Slot, kSlots> slots_;
};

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
  // On the heap, made on a thread's first lookup: a library loaded late
  // cannot count on room in the static thread-local block.
  thread_local std::unique_ptr<SplitCache> cache;
  if (!cache) cache = std::make_unique<SplitCache>();
  return cache->get(host);
}

}  // namespace tirn
