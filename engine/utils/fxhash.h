#pragma once
#include <cstdint>
#include <string_view>

namespace tirn {

// FxHash in its 2.x form: a fast, non-cryptographic hasher for in-process
// tables (the builder's hash index) and the rule identity. Values never leave
// the process, but they are deterministic, so two builds of the same list
// produce the same buffer.
class FxHasher {
 public:
  static constexpr std::uint64_t kMultiplier = 0xf1357aea2e62a9c5ULL;

  // Mixes one 64-bit word into the state.
  void write_u64(std::uint64_t word) { hash_ = (hash_ + word) * kMultiplier; }
  // A text as its byte length followed by the digest of its bytes.
  void write_text(std::string_view text) {
    write_u64(static_cast<std::uint64_t>(text.size()));
    write_u64(hash_bytes(text));
  }
  std::uint64_t finish() const { return (hash_ << 26) | (hash_ >> 38); }

  // The 64-bit block digest of a byte string (multiply-mix of 64-bit words).
  static std::uint64_t hash_bytes(std::string_view bytes);

 private:
  std::uint64_t hash_ = 0;
};

// FxHash of a string key, as the builder's hash index uses it: the digest
// of its bytes, then the end-of-text byte 0xFF.
inline std::uint64_t fxhash_str(std::string_view text) {
  FxHasher hasher;
  hasher.write_u64(FxHasher::hash_bytes(text));
  hasher.write_u64(0xFF);
  return hasher.finish();
}

}  // namespace tirn
