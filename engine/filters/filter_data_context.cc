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

}  // namespace

KeyPrefixIndex::KeyPrefixIndex(std::span<const std::uint32_t> keys) {
  const std::size_t wanted = std::clamp<std::size_t>(keys.size() / kKeysPerBucket, 2, std::size_t{1} << 16);
  const std::size_t buckets = std::bit_ceil(wanted);
  shift_ = 32 - static_cast<unsigned>(std::countr_zero(buckets));
  starts_.resize(buckets + 1);
  std::size_t position = 0;
  for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
    while (position < keys.size() && (keys[position] >> shift_) < bucket) ++position;
    starts_[bucket] = static_cast<std::uint32_t>(position);
  }
  starts_[buckets] = static_cast<std::uint32_t>(keys.size());
}

std::shared_ptr<const FilterDataContext> FilterDataContext::create(VerifiedFlatbufferMemory memory) {
  const fb::Engine* root = fb::engine_root(memory.data());
  const auto hashes = as_slice(root->unique_domains_hashes());
  UniqueDomainsIndex index;
  index.reserve(hashes.size());
  for (std::size_t position = 0; position < hashes.size(); ++position) {
    index.emplace(hashes[position], static_cast<std::uint32_t>(position));
  }
  const bool debug = root->debug();
  auto context = std::shared_ptr<FilterDataContext>(new FilterDataContext(std::move(memory), std::move(index), debug));
  if (const auto* lists = context->root()->network_rules()) {
    for (const fb::NetworkFilterList* list : *lists) {
      for (const auto* keys : {list->filter_map_index(), list->opt_domains_map_index(),
                               list->opt_to_domains_map_index()}) {
        if (keys != nullptr && keys->size() >= kMinIndexedKeys) {
          context->key_prefix_indexes_.emplace_back(keys, KeyPrefixIndex(as_slice(keys)));
        }
      }
    }
  }
  return context;
}

const fb::Engine* FilterDataContext::root() const { return fb::engine_root(memory_.data()); }

}  // namespace tirn
