// The flat map: unique 64-bit keys in ascending order and a parallel vector
// of tables (the per-host cosmetic records). FlatMapBuilder writes a hash
// map once; FlatMapView finds a key by bisection in place.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/flatbuffers/containers/flat_multimap.h"
#include "engine/flatbuffers/containers/flat_serialize.h"
#include "engine/flatbuffers/containers/flat_slice.h"

namespace tirn {

struct FlatMapBuilder {
  // Writes `map` sorted by key, each value through its FlatSerialize
  // specialisation, and consumes it. The written order depends only on the
  // keys, never on the hash map's iteration order.
  template <typename V, typename Hash, typename Equal>
  static auto finish(std::unordered_map<std::uint64_t, V, Hash, Equal>&& map, FlatBuilder& builder) {
    using ValueOffset = decltype(FlatSerialize<V>::serialize(builder, std::declval<V>()));
    using Table = typename FlatOffsetTarget<ValueOffset>::type;

    std::vector<std::pair<std::uint64_t, V>> entries;
    entries.reserve(map.size());
    for (auto& [key, value] : map) entries.emplace_back(key, std::move(value));
    map.clear();
    // Keys are unique, so any sort gives the same order.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::uint64_t> keys;
    std::vector<ValueOffset> values;
    keys.reserve(entries.size());
    values.reserve(entries.size());
    for (auto& [key, value] : entries) {
      keys.push_back(key);
      values.push_back(FlatSerialize<V>::serialize(builder, std::move(value)));
    }
    FlatMultiMapOffsets<std::uint64_t, Table> offsets;
    offsets.index = builder.create_vector(std::span<const std::uint64_t>(keys));
    offsets.values = builder.create_vector(std::span<const ValueOffset>(values));
    return offsets;
  }
};

// Read side of a written map; valid as long as the buffer.
template <typename T>
class FlatMapView {
 public:
  using Values = flatbuffers::Vector<flatbuffers::Offset<T>>;

  FlatMapView(const flatbuffers::Vector<std::uint64_t>* index, const Values* values)
      : keys_(as_slice(index)), values_(values) {
    const std::size_t value_count = values_ == nullptr ? 0 : values_->size();
    if (value_count != keys_.size()) std::abort();
  }

  // The table stored under `key`, or null.
  const T* get(std::uint64_t key) const { return get_from(key, flat_lower_bound(keys_, key)); }

  // The same, from the key's lower bound among keys() (flat_lower_bounds
  // finds several at once).
  const T* get_from(std::uint64_t key, std::size_t position) const {
    if (position < keys_.size() && keys_[position] == key) {
      return values_->Get(static_cast<flatbuffers::uoffset_t>(position));
    }
    return nullptr;
  }

  std::span<const std::uint64_t> keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }

 private:
  std::span<const std::uint64_t> keys_;
  const Values* values_;
};

}  // namespace tirn
