// FilterDataContext: the read side of one engine's flat buffer, shared by
// the engine, its network Blocker and its CosmeticFilterCache (each holds a
// reference; the buffer goes with the last one).
//
// What can be relied on: the buffer never changes after construction; the
// domain index maps every hash of fb::Engine.unique_domains_hashes to its
// position; the root table is opened anew by each root() call (nothing is
// cached that could go stale). Immutable after create(), but the engine
// around it is single-threaded: one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include <flatbuffers/flatbuffers.h>

#include "engine/filters/candidate_hints.h"
#include "engine/filters/fb_builder.h"
#include "engine/flatbuffers/unsafe_tools.h"

namespace tirn {

namespace fb {
struct Engine;
}

// A radix table over one sorted key vector of the buffer: where the keys
// sharing their top bits start, so that a lookup searches a handful of
// neighbouring keys (one or two cache lines) instead of halving the whole
// vector, whose every step is a likely cache miss. It lives beside the
// buffer and changes nothing in it.
class KeyPrefixIndex {
 public:
  // REQUIRES: `keys` ascending.
  explicit KeyPrefixIndex(std::span<const std::uint32_t> keys);

  // Positions [first, last) of the keys whose top bits are `key`'s; an equal
  // key, if stored, lies within.
  std::pair<std::size_t, std::size_t> bounds(std::uint32_t key) const {
    const std::size_t bucket = key >> shift_;
    return {starts_[bucket], starts_[bucket + 1]};
  }

 private:
  unsigned shift_ = 31;  // at least two buckets
  std::vector<std::uint32_t> starts_;  // one per bucket, then the key count
};

// A bit per value of the low bits of the keys of a small sorted key vector:
// a clear bit proves a key absent, so most token look-ups in a small rule
// map end after one load instead of a binary search. Lives beside the
// buffer and changes nothing in it.
class KeyPresenceFilter {
 public:
  explicit KeyPresenceFilter(std::span<const std::uint32_t> keys);

  // False only when no key of the vector equals `key`.
  bool may_contain(std::uint32_t key) const {
    const std::uint32_t bit = key & mask_;
    return ((words_[bit >> 6] >> (bit & 63)) & 1) != 0;
  }

 private:
  std::uint32_t mask_ = 63;
  std::vector<std::uint64_t> words_;
};

namespace testing {
struct DomainPositionIndexProbe;
}  // namespace testing

// Where each hash of fb::Engine.unique_domains_hashes lies in that vector:
// an open-addressed table of positions only (the hash itself is read back
// from the buffer), a few bytes per domain.
class DomainPositionIndex {
 public:
  DomainPositionIndex() = default;
  // The first position of each distinct hash is kept.
  explicit DomainPositionIndex(std::span<const std::uint64_t> hashes);

  std::optional<std::uint32_t> find(std::uint64_t hash) const {
    if (positions_.empty()) return std::nullopt;
    const std::size_t mask = positions_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t position = positions_[slot];
      if (position == kEmpty) return std::nullopt;
      if (hashes_[position] == hash) return position;
    }
  }
  bool empty() const { return size_ == 0; }

 private:
  // Tests count the distinct hashes (tests/engine/filters/domain_position_index_test.cc).
  friend struct testing::DomainPositionIndexProbe;

  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  std::span<const std::uint64_t> hashes_;  // the buffer's vector
  std::vector<std::uint32_t> positions_;   // a power of two long, under two thirds full
  std::size_t size_ = 0;
};

// What the context keeps beside one key vector; any may be null.
struct KeyLookupAids {
  const KeyPrefixIndex* prefix_index = nullptr;
  const KeyPresenceFilter* presence = nullptr;
  const CandidateHints* hints = nullptr;
};

class FilterDataContext {
 public:
  using UniqueDomainsIndex = DomainPositionIndex;

  // Opens the root of `memory` (without verification: the buffer comes from
  // EngineFlatBuilder), reads the debug flag and indexes the domain table.
  static std::shared_ptr<const FilterDataContext> create(VerifiedFlatbufferMemory memory);

  const VerifiedFlatbufferMemory& memory() const { return memory_; }
  // The root table; valid as long as this context.
  const fb::Engine* root() const;

  // Position of a domain hash in fb::Engine.unique_domains_hashes, when any
  // network rule names that domain.
  std::optional<std::uint32_t> domain_position(std::uint64_t hash) const {
    return unique_domains_index_.find(hash);
  }
  const UniqueDomainsIndex& unique_domains_index() const { return unique_domains_index_; }

  // The engine was built in debug mode: rules carry their text and origin.
  bool debug() const { return debug_; }

  // The radix table of a large map's key vector, the presence filter of a
  // small one and the candidate hints of either (made when the context was
  // created, for every non-empty rule map), found in one pass.
  KeyLookupAids lookup_aids(const flatbuffers::Vector<std::uint32_t>* keys) const {
    for (const MapAids& aids : map_aids_) {
      if (aids.keys == keys) return aids_of(aids);
    }
    return {};
  }
  // The same for map `map` (0 tokens, 1 source domains, 2 target domains)
  // of network list `list`, without a search.
  KeyLookupAids lookup_aids(std::size_t list, std::size_t map) const {
    if (list >= kLists || map >= kMaps || by_list_[list][map] < 0) return {};
    return aids_of(map_aids_[static_cast<std::size_t>(by_list_[list][map])]);
  }
  static constexpr std::size_t kLists = 8;
  static constexpr std::size_t kMaps = 3;

 private:
  struct MapAids {
    const flatbuffers::Vector<std::uint32_t>* keys;
    std::optional<KeyPrefixIndex> prefix_index;
    std::optional<KeyPresenceFilter> presence;
    CandidateHints hints;
  };

  FilterDataContext(VerifiedFlatbufferMemory memory, UniqueDomainsIndex index, bool debug)
      : memory_(std::move(memory)), unique_domains_index_(std::move(index)), debug_(debug) {}

  static KeyLookupAids aids_of(const MapAids& aids) {
    return {aids.prefix_index ? &*aids.prefix_index : nullptr, aids.presence ? &*aids.presence : nullptr,
            &aids.hints};
  }

  VerifiedFlatbufferMemory memory_;
  UniqueDomainsIndex unique_domains_index_;
  bool debug_;
  std::vector<MapAids> map_aids_;
  // Where each list's maps have their aids in map_aids_; -1 for none.
  std::array<std::array<std::int16_t, kMaps>, kLists> by_list_{};
};

}  // namespace tirn
