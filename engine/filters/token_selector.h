// TokenSelector: how often each token key has been chosen to file a rule in
// one list, so that each new rule goes under its least used token and every
// request, which looks up all of its own tokens, meets few candidates per
// token.
//
// Keys are the low 32 bits of 64-bit token hashes. Common words start with
// counts that no ordinary token reaches ("https", "http", "www", "com" at
// 0x7FFFFFFFFFFFFFFF; about thirty more at 0x3FFFFFFFFFFFFFFF), so a rule is
// filed under one of them only when all of its tokens are such words.
// Counts depend on the order rules arrive in and die with the builder.
// Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/utils/tokenizer.h"

namespace tirn {

namespace testing {
struct TokenSelectorProbe;
}  // namespace testing

class TokenSelector {
 public:
  // Room for the usual list sizes plus the seeded words.
  static constexpr std::size_t kDefaultCapacity = 1024 + 40;

  // A selector holding only the seeded words.
  explicit TokenSelector(std::size_t capacity = kDefaultCapacity);

  // Counts one more use of `key`; a new key starts at 1.
  void record_usage(std::uint32_t key);

  // The token (a 64-bit hash from `tokens`) to file a rule under: walking
  // `tokens` in order and skipping 0, the first key never used, else the
  // one with the strictly lowest count (the earlier on ties); 0 when
  // `tokens` holds nothing but 0.
  std::uint64_t select_least_used_token(const utils::TokenBuffer& tokens) const;

  // The key of a 64-bit token hash: its low 32 bits.
  static constexpr std::uint32_t key_of(std::uint64_t token) { return static_cast<std::uint32_t>(token); }

 private:
  // Tests read the counts (tests/engine/filters/token_selector_test.cc).
  friend struct testing::TokenSelectorProbe;

  // Keys are hashes already; hashing them again would buy nothing.
  struct PreHashedHasher {
    std::size_t operator()(std::uint32_t key) const noexcept { return key; }
  };

  std::unordered_map<std::uint32_t, std::uint64_t, PreHashedHasher> counts_;
};

}  // namespace tirn
