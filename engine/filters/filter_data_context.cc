/*
 * Builds lookup structures beside an engine's buffer once, when it is opened: a hash table over
 * the domain hashes, and for each usable rule map its candidate hints plus either a radix table or
 * a presence filter. They hold pointers and spans into the buffer, so the context owns both
 * together. Later lookups just read them.
 */
#include "engine/filters/filter_data_context.h"

#include <algorithm>
#include <bit>

#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_slice.h"

namespace tirn {

namespace {

// Below this many keys a plain binary search stays within a few cache lines.
constexpr std::size_t kMinIndexedKeys = 2048;
// About this many keys per bucket: one or two cache lines of 32-bit keys.
constexpr std::size_t kKeysPerBucket = 16;

// Presence bits per key of a small map: about one key in sixteen bits set,
// so a missing key is refused nearly always; at most 512 bytes per map.
constexpr std::size_t kPresenceBitsPerKey = 16;
constexpr std::size_t kMaxPresenceBits = 4096;

}  // namespace

// The table has a power-of-two length and keeps a free slot, which ends the probe loops here and
// in find(). Five hashes give 5 * 3 / 2 + 1 = 8 slots, six give 10, rounded up to 16.
DomainPositionIndex::DomainPositionIndex(std::span<const std::uint64_t> hashes) : hashes_(hashes) {
  if (hashes.empty()) return;
  positions_.assign(std::bit_ceil(hashes.size() * 3 / 2 + 1), kEmpty);
  for (std::size_t position = 0; position < hashes.size(); ++position) {
    const std::uint64_t hash = hashes[position];
    const std::size_t mask = positions_.size() - 1;
    // Linear probing: with 8 slots, hashes 0x13 and 0x1B both start at slot 3, so the second one
    // moves on to slot 4.
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (positions_[slot] != kEmpty && hashes_[positions_[slot]] != hash) slot = (slot + 1) & mask;
    if (positions_[slot] != kEmpty) continue;  // a repeated hash keeps its first position
    positions_[slot] = static_cast<std::uint32_t>(position);
    ++size_;
  }
}

KeyPresenceFilter::KeyPresenceFilter(std::span<const std::uint32_t> keys) {
  // Five keys ask for 80 bits and get 128, two words. The cap is reached at 256 keys; larger maps
  // share the same 4096 bits.
  const std::size_t bits = std::bit_ceil(std::clamp<std::size_t>(keys.size() * kPresenceBitsPerKey, 64, kMaxPresenceBits));
  mask_ = static_cast<std::uint32_t>(bits - 1);
  words_.assign(bits / 64, 0);
  for (const std::uint32_t key : keys) {
    const std::uint32_t bit = key & mask_;
    words_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
}

KeyPrefixIndex::KeyPrefixIndex(std::span<const std::uint32_t> keys) {
  // 2048 keys give 128 buckets and a shift of 25. The minimum of two buckets keeps the shift at 31
  // or less, since shifting a 32-bit key by 32 is undefined.
  const std::size_t wanted = std::clamp<std::size_t>(keys.size() / kKeysPerBucket, 2, std::size_t{1} << 16);
  const std::size_t buckets = std::bit_ceil(wanted);
  shift_ = 32 - static_cast<unsigned>(std::countr_zero(buckets));
  starts_.resize(buckets + 1);
  // Never moves back, so one pass over the ascending keys fills the table. An empty bucket gets
  // the same start as the next one, an empty range.
  std::size_t position = 0;
  for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
    while (position < keys.size() && (keys[position] >> shift_) < bucket) ++position;
    starts_[bucket] = static_cast<std::uint32_t>(position);
  }
  starts_[buckets] = static_cast<std::uint32_t>(keys.size());
}

std::shared_ptr<const FilterDataContext> FilterDataContext::create(VerifiedFlatbufferMemory memory) {
  const fb::Engine* root = fb::engine_root(memory.data());
  UniqueDomainsIndex index(as_slice(root->unique_domains_hashes()));
  const bool debug = root->debug();
  // The index already holds a span into the buffer, so moving `memory` must leave the bytes where
  // they are.
  auto context = std::shared_ptr<FilterDataContext>(new FilterDataContext(std::move(memory), std::move(index), debug));
  // Zero is a valid position in `map_aids_`, so "none" has to be set explicitly.
  for (auto& maps : context->by_list_) maps.fill(-1);
  if (const auto* lists = context->root()->network_rules()) {
    std::size_t list_number = 0;
    for (const fb::NetworkFilterList* list : *lists) {
      const std::size_t number = list_number++;
      const std::pair<const flatbuffers::Vector<std::uint32_t>*, const CandidateHints::Values*> maps[] = {
          {list->filter_map_index(), list->filter_map_values()},
          {list->opt_domains_map_index(), list->opt_domains_map_values()},
          {list->opt_to_domains_map_index(), list->opt_to_domains_map_values()}};
      for (std::size_t map = 0; map < std::size(maps); ++map) {
        const auto& [keys, values] = maps[map];
        // A skipped map keeps its -1, and lookups for it return null aids.
        if (keys == nullptr || keys->size() == 0 || values == nullptr || values->size() != keys->size()) continue;
        FilterDataContext::MapAids aids{keys, std::nullopt, std::nullopt, CandidateHints(as_slice(keys), *values)};
        if (keys->size() >= kMinIndexedKeys) {
          aids.prefix_index.emplace(as_slice(keys));
        } else {
          aids.presence.emplace(as_slice(keys));
        }
        // Taken before the push_back, so the size is the position the new entry will get.
        if (number < kLists) context->by_list_[number][map] = static_cast<std::int16_t>(context->map_aids_.size());
        context->map_aids_.push_back(std::move(aids));
      }
    }
  }
  return context;
}

const fb::Engine* FilterDataContext::root() const { return fb::engine_root(memory_.data()); }

}  // namespace tirn
