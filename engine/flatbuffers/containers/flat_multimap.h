// The flat multimap: many values per key, stored as two equal-length vectors
// of the engine's buffer. The index vector holds, for each position i, the
// key of value i, in ascending key order (equal keys adjacent); the values
// vector holds the values (tables or strings) in the same order.
//
// FlatMultiMapBuilder collects (key, value) entries during a build and
// writes them once; FlatMultiMapView searches the written vectors in place,
// allocating nothing. Within one key, values come back in insertion order:
// the network matcher stops at the first rule that applies, so that order is
// part of the result.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/flatbuffers/containers/flat_serialize.h"
#include "engine/flatbuffers/containers/flat_slice.h"

namespace tirn {

// The offset a multimap value writes: an offset stands for itself; any other
// value type gives its offset through a `flat_offset()` member (so builder
// side data such as a rule's identity stays out of the buffer).
template <typename T>
flatbuffers::Offset<T> flat_offset_of(flatbuffers::Offset<T> offset) {
  return offset;
}
template <typename V>
auto flat_offset_of(const V& value) -> decltype(value.flat_offset()) {
  return value.flat_offset();
}

// The table type behind an offset type.
template <typename O>
struct FlatOffsetTarget;
template <typename T>
struct FlatOffsetTarget<flatbuffers::Offset<T>> {
  using type = T;
};

// The two offsets of a written multimap (or map).
template <typename K, typename T>
struct FlatMultiMapOffsets {
  flatbuffers::Offset<flatbuffers::Vector<K>> index;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<T>>> values;
};

// Position of the first key not less than `key` in ascending `keys`
// (keys.size() when there is none). A branch-light bisection: the loop
// runs log2(n) times whatever the keys.
template <typename K>
std::size_t flat_lower_bound(std::span<const K> keys, K key) {
  if (keys.empty()) return 0;
  std::size_t lo = 0;
  std::size_t size = keys.size();
  while (size > 1) {
    const std::size_t half = size / 2;
    if (keys[lo + half] < key) lo += half;
    size -= half;
  }
  return keys[lo] < key ? lo + 1 : lo;
}

// flat_lower_bound of each of `wanted`, written to `positions` (at least as
// long). The bisections take their steps side by side, a batch of keys at
// a time: the loads of one search then overlap with those of the others
// instead of each waiting for the one before.
template <typename K>
void flat_lower_bounds(std::span<const K> keys, std::span<const K> wanted,
                       std::span<std::size_t> positions) {
  if (positions.size() < wanted.size()) std::abort();
  if (keys.empty()) {
    std::fill_n(positions.begin(), wanted.size(), std::size_t{0});
    return;
  }
  constexpr std::size_t kBatch = 8;
  for (std::size_t from = 0; from < wanted.size(); from += kBatch) {
    const std::size_t count = std::min(kBatch, wanted.size() - from);
    const K* want = wanted.data() + from;
    std::size_t lo[kBatch] = {};
    std::size_t size = keys.size();
    while (size > 1) {
      const std::size_t half = size / 2;
      for (std::size_t i = 0; i < count; ++i) lo[i] = keys[lo[i] + half] < want[i] ? lo[i] + half : lo[i];
      size -= half;
    }
    for (std::size_t i = 0; i < count; ++i) positions[from + i] = keys[lo[i]] < want[i] ? lo[i] + 1 : lo[i];
  }
}

// Builder side. K is std::uint32_t or std::uint64_t; V is a FlatBuffers
// offset or a type with `flat_offset()`.
template <typename K, typename V>
class FlatMultiMapBuilder {
 public:
  using Table = typename FlatOffsetTarget<decltype(flat_offset_of(std::declval<const V&>()))>::type;

  explicit FlatMultiMapBuilder(std::size_t capacity = 0) { entries_.reserve(capacity); }

  void insert(K key, V value) { entries_.emplace_back(key, std::move(value)); }

  // Drops every entry whose value satisfies `predicate`, keeping the order
  // of the others.
  template <typename Predicate>
  void remove_if(Predicate&& predicate) {
    std::erase_if(entries_, [&](const std::pair<K, V>& entry) { return predicate(entry.second); });
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<std::pair<K, V>>& entries() const { return entries_; }

  // Writes the index and values vectors (two empty vectors for an empty
  // builder) and consumes the builder.
  FlatMultiMapOffsets<K, Table> finish(FlatBuilder& builder) && {
    // Stable: entries under one key keep their insertion order.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<K> keys;
    std::vector<flatbuffers::Offset<Table>> values;
    keys.reserve(entries_.size());
    values.reserve(entries_.size());
    for (const auto& [key, value] : entries_) {
      keys.push_back(key);
      values.push_back(flat_offset_of(value));
    }
    entries_.clear();
    entries_.shrink_to_fit();
    FlatMultiMapOffsets<K, Table> offsets;
    offsets.index = builder.create_vector(std::span<const K>(keys));
    offsets.values = builder.create_vector(std::span<const flatbuffers::Offset<Table>>(values));
    return offsets;
  }

 private:
  std::vector<std::pair<K, V>> entries_;
};

// Read side: a view of one written multimap. Holds no state of its own and
// is valid as long as the buffer. T is the value's table type (or
// flatbuffers::String).
template <typename K, typename T>
class FlatMultiMapView {
 public:
  using Values = flatbuffers::Vector<flatbuffers::Offset<T>>;

  // A null vector reads as empty. Both vectors always have equal length in
  // buffers of this engine's builder; anything else is checked here, once,
  // instead of before every read.
  FlatMultiMapView(const flatbuffers::Vector<K>* index, const Values* values)
      : index_(index), keys_(as_slice(index)), values_(values) {
    const std::size_t value_count = values_ == nullptr ? 0 : values_->size();
    if (value_count != keys_.size()) std::abort();
  }

  // The values stored under one key, in stored order.
  class Range {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = const T*;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = const T*;

      iterator() = default;
      iterator(const Values* values, std::size_t position) : values_(values), position_(position) {}
      const T* operator*() const { return values_->Get(static_cast<flatbuffers::uoffset_t>(position_)); }
      // The value's position in the multimap; unique per stored entry.
      std::size_t position() const { return position_; }
      iterator& operator++() {
        ++position_;
        return *this;
      }
      iterator operator++(int) {
        iterator before = *this;
        ++position_;
        return before;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a.position_ == b.position_; }

     private:
      const Values* values_ = nullptr;
      std::size_t position_ = 0;
    };

    Range(const Values* values, std::size_t first, std::size_t last)
        : values_(values), first_(first), last_(last) {}
    iterator begin() const { return {values_, first_}; }
    iterator end() const { return {values_, last_}; }
    std::size_t size() const { return last_ - first_; }
    bool empty() const { return first_ == last_; }

   private:
    const Values* values_;
    std::size_t first_;
    std::size_t last_;
  };

  Range get(K key) const { return get_from(key, flat_lower_bound(keys_, key)); }

  // The same, from the key's lower bound among keys() (flat_lower_bounds
  // finds several at once).
  Range get_from(K key, std::size_t first) const {
    first = std::min(first, keys_.size());
    std::size_t last = first;
    while (last < keys_.size() && keys_[last] == key) ++last;
    return Range(values_, first, last);
  }

  // The same, searching only positions [from, to), which must hold every
  // stored key equal to `key` (a KeyPrefixIndex bucket does).
  Range get_within(K key, std::size_t from, std::size_t to) const {
    to = std::min(to, keys_.size());
    from = std::min(from, to);
    std::size_t first = from + flat_lower_bound(keys_.subspan(from, to - from), key);
    std::size_t last = first;
    while (last < to && keys_[last] == key) ++last;
    return Range(values_, first, last);
  }

  std::span<const K> keys() const { return keys_; }
  // The key vector of the buffer this view reads (null when absent).
  const flatbuffers::Vector<K>* index_vector() const { return index_; }
  const Values* values() const { return values_; }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

 private:
  const flatbuffers::Vector<K>* index_;
  std::span<const K> keys_;
  const Values* values_;
};

}  // namespace tirn
