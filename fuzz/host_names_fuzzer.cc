// Any bytes as a host name: the IDNA and public-suffix helpers must answer
// without crashing or reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/utils/idna.h"
#include "engine/utils/public_suffix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view host(reinterpret_cast<const char*>(data), size);
  if (auto ascii = tirn::host_to_ascii(host)) {
    (void)tirn::split_registrable_domain(*ascii);
  }
  const tirn::DomainSplit split = tirn::split_registrable_domain(host);
  if (split.domain_start > host.size()) __builtin_trap();
  return 0;
}
