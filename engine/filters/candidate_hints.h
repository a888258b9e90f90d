// CandidateHints: for the keys of one network rule map that hold more than
// one rule, a compact record per rule that can turn the rule away without
// opening its table.
//
// A few keys (the seeded common words, the token-less key 0, endings such
// as "gif") hold a dozen or more rules each and are met by most requests,
// so most rule tests of a check are spent on them; a key of one rule costs
// one test only when an address holds that rarer token. The rules of every
// shared key get a hint, kept beside the buffer in the order of the map:
// the rule's mask and up to three byte pairs that any address it matches
// must hold (from its host part and its pattern, or for a complete
// expression from the literal the regex manager requires), or for a rule
// of two or three patterns one pair of each, of which the address must
// hold one. A hint that refuses a request proves that the full rule test
// refuses it too; one that admits it proves nothing.
//
// What can be relied on: built once with the context and only read
// afterwards; the buffer is unchanged. Only keys with at least
// kMinHintedRules rules have hints (about a quarter of the rules of the
// large lists); finding a key's hints is a bit test and a count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "engine/filters/network.h"
#include "engine/filters/request_mask.h"
#include "engine/request.h"

namespace tirn {

namespace fb {
struct NetworkFilter;
}

namespace testing {
struct CandidateHintsProbe;
}  // namespace testing

struct CandidateHint {
  // A bit no rule's mask sets: the address needs one of the pairs, not all
  // (a rule of several patterns, any of which may match).
  static constexpr std::uint32_t kAnyOf = 1u << 31;
  static_assert((NetworkFilterMask::kUnused & kAnyOf) == kAnyOf);

  // `pairs` holds up to kMaxPairs BigramFilter slots of kSlotBits bits each,
  // the first in the lowest bits, and their count from bit kCountShift.
  static constexpr unsigned kSlotBits = 10;
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
  static constexpr unsigned kMaxPairs = 3;
  static constexpr unsigned kCountShift = 30;
  static_assert(BigramFilter::kBits == 1u << kSlotBits, "a slot is a BigramFilter bit");
  static_assert(kMaxPairs * kSlotBits <= kCountShift && kMaxPairs < (1u << (32 - kCountShift)));

  // The rule's mask, with kAnyOf added; no requirement asks for that bit.
  NetworkFilterMask mask;
  // The packed slots; see pair_count() and pair().
  std::uint32_t pairs = 0;

  // `slots` (at most kMaxPairs) packed as `pairs` holds them.
  static constexpr std::uint32_t pack(std::span<const unsigned> slots) {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) packed |= slots[i] << (kSlotBits * i);
    return packed | static_cast<std::uint32_t>(slots.size()) << kCountShift;
  }

  unsigned pair_count() const { return pairs >> kCountShift; }
  // The BigramFilter slot of pair `i`. REQUIRES: i < pair_count().
  unsigned pair(unsigned i) const { return (pairs >> (kSlotBits * i)) & kSlotMask; }
  // The address needs one of the pairs, not all.
  bool any_of() const { return mask.intersects(kAnyOf); }

  bool admits(const MaskRequirement& requirement, const BigramFilter& address_pairs) const {
    if (!requirement.admits(mask)) return false;
    const unsigned count = pair_count();
    if (count == 0) return true;
    if (any_of()) {
      for (unsigned i = 0; i < count; ++i) {
        if (address_pairs.has(pair(i))) return true;
      }
      return false;
    }
    for (unsigned i = 0; i < count; ++i) {
      if (!address_pairs.has(pair(i))) return false;
    }
    return true;
  }
};

// The number of set bits of `word`, worked out inline: on targets without a
// population-count instruction std::popcount is a call into the compiler's
// runtime library, and a key's hints are found on every rule lookup.
constexpr unsigned bit_count(std::uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555u;
  word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((word * 0x0101010101010101u) >> 56);
}
static_assert(bit_count(0) == 0 && bit_count(1) == 1 && bit_count(~std::uint64_t{0}) == 64 &&
              bit_count(0x8000000000000001u) == 2 && bit_count(0xF0F0u) == 8);

class CandidateHints {
 public:
  static constexpr std::size_t kMinHintedRules = 2;

  using Values = flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilter>>;

  // REQUIRES: `keys` ascending and as long as `values` (a rule map).
  CandidateHints(std::span<const std::uint32_t> keys, const Values& values);

  // The hints of the rules of the key whose first rule is at `first`, in
  // map order; null when that key has fewer than kMinHintedRules rules.
  const CandidateHint* for_key_at(std::size_t first) const {
    const std::size_t word = first >> 6;
    if (word >= hinted_.size()) return nullptr;
    const std::uint64_t bit = std::uint64_t{1} << (first & 63);
    if ((hinted_[word] & bit) == 0) return nullptr;
    return &hints_[rank_[word] + static_cast<std::size_t>(bit_count(hinted_[word] & (bit - 1)))];
  }

 private:
  // Tests count the hinted rules (tests/engine/filters/candidate_hints_test.cc).
  friend struct testing::CandidateHintsProbe;

  std::vector<CandidateHint> hints_;  // in map order, for the hinted positions only
  // One bit per map position that has a hint, and before each word of
  // them the number of hints of the words before: a hint's index is the
  // number of hinted positions before it.
  std::vector<std::uint64_t> hinted_;
  std::vector<std::uint32_t> rank_;
};

}  // namespace tirn
