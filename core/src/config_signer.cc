#include "core/src/config_signer.h"

#include <string_view>

// Both settings arrive as hex digits, checked by the build: the key as 64
// digits, the prefix as the 10 digits of its 5 ASCII bytes (hex keeps any
// character of the prefix clear of C string escaping).
#if !defined(TIRN_CONFIG_PUBLIC_KEY_HEX) || !defined(TIRN_CONFIG_PREFIX_HEX)
#error "TIRN_CONFIG_PUBLIC_KEY_HEX and TIRN_CONFIG_PREFIX_HEX must be defined by the build"
#endif

namespace tirn {
namespace {

constexpr unsigned hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  throw "not a hex digit";  // only reachable at compile time
}

template <typename Byte, std::size_t N>
constexpr std::array<Byte, N> from_hex(std::string_view hex) {
  if (hex.size() != 2 * N) throw "wrong number of hex digits";
  std::array<Byte, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    out[i] = static_cast<Byte>(hex_digit(hex[2 * i]) * 16 + hex_digit(hex[2 * i + 1]));
  }
  return out;
}

constexpr security::ConfigSigner kBuildSigner{
    from_hex<unsigned char, security::kPublicKeySize>(TIRN_CONFIG_PUBLIC_KEY_HEX),
    from_hex<char, security::kPrefixSize>(TIRN_CONFIG_PREFIX_HEX),
};

}  // namespace

const security::ConfigSigner& config_signer() { return kBuildSigner; }

}  // namespace tirn
