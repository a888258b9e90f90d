// The hash index: an open-addressing table of texts, written into the buffer
// slot by slot exactly as it stands (the empty string marks a free slot).
// HashSetBuilder is the form without values (the generic class and id
// sets); HashMapBuilder gives each key a list of texts (the complex class
// and id rules).
//
// What can be relied on:
// - The table size is a power of two, 4 for a new table, and the table is
//   never more than half full: it doubles when the size drops below twice
//   the number of keys (8 slots at the third key, 16 at the fifth).
// - A key's first slot is its FxHash (text form: block digest, then the
//   end-of-text byte 0xFF) masked by size - 1; probing adds 1, 2, 3, ... to
//   the slot (s, s+1, s+3, s+6, ...), which visits every slot.
// - Slots depend only on the keys and their insertion order, so the written
//   table is the same in every build and process.
// - The empty text cannot be a key (it would read as a free slot); callers
//   never insert one, and insert() ignores it.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/flatbuffers/containers/flat_serialize.h"
#include "engine/utils/fxhash.h"

namespace tirn {

namespace fb {
struct StringVector;
}

// The value of a hash set's slots: nothing.
struct HashIndexNoValue {
  friend bool operator==(HashIndexNoValue, HashIndexNoValue) = default;
};

template <typename V>
class HashIndexBuilder {
 public:
  static constexpr std::size_t kInitialSize = 4;

  HashIndexBuilder() : keys_(kInitialSize), values_(kInitialSize) {}

  // Adds `key` when it is not present yet (a set insertion).
  void insert(std::string key) {
    if (key.empty()) return;
    get_or_insert(std::move(key), V{});
  }

  // The value slot of `key`, for the caller to modify; when the key is new
  // it is stored with `value`, otherwise `value` is discarded. The
  // reference is valid until the next insertion.
  // REQUIRES: !key.empty().
  V& get_or_insert(std::string key, V value) {
    std::size_t slot = first_slot(key);
    for (std::size_t step = 1;; ++step) {
      if (keys_[slot].empty()) break;
      if (keys_[slot] == key) return values_[slot];
      slot = (slot + step) & (keys_.size() - 1);
    }
    keys_[slot] = std::move(key);
    values_[slot] = std::move(value);
    ++count_;
    if (keys_.size() < 2 * count_) slot = grow(slot);
    return values_[slot];
  }

  // One entry per slot; the empty text marks a free slot.
  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<V>& values() const { return values_; }
  std::vector<V>& values() { return values_; }
  std::size_t count() const { return count_; }
  std::size_t table_size() const { return keys_.size(); }

  // The key's first slot in a table of `table_size` slots (a power of two).
  static std::size_t first_slot(std::string_view key, std::size_t table_size) {
    return static_cast<std::size_t>(fxhash_str(key)) & (table_size - 1);
  }

 private:
  std::size_t first_slot(std::string_view key) const { return first_slot(key, keys_.size()); }

  // Doubles the table, moving the occupied slots in old slot order, and
  // returns where the slot `tracked` ended up.
  std::size_t grow(std::size_t tracked) {
    const std::size_t new_size = keys_.size() * 2;
    std::vector<std::string> old_keys = std::exchange(keys_, std::vector<std::string>(new_size));
    std::vector<V> old_values = std::exchange(values_, std::vector<V>(new_size));
    std::size_t tracked_now = 0;
    for (std::size_t old_slot = 0; old_slot < old_keys.size(); ++old_slot) {
      if (old_keys[old_slot].empty()) continue;
      std::size_t slot = first_slot(old_keys[old_slot]);
      for (std::size_t step = 1; !keys_[slot].empty(); ++step) {
        slot = (slot + step) & (keys_.size() - 1);
      }
      keys_[slot] = std::move(old_keys[old_slot]);
      values_[slot] = std::move(old_values[old_slot]);
      if (old_slot == tracked) tracked_now = slot;
    }
    return tracked_now;
  }

  std::vector<std::string> keys_;
  std::vector<V> values_;
  std::size_t count_ = 0;
};

// An owned list of texts: the builder side of fb::StringVector.
using StringVector = std::vector<std::string>;

using HashSetBuilder = HashIndexBuilder<HashIndexNoValue>;
using HashMapBuilder = HashIndexBuilder<StringVector>;

// A hash set is written as one vector of strings, one per slot.
template <>
struct FlatSerialize<HashSetBuilder> {
  static flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
  serialize(FlatBuilder& builder, const HashSetBuilder& set) {
    return builder.create_string_vector(set.keys());
  }
};

// The two vectors of a written hash map: keys per slot, and one
// fb::StringVector table per slot (with an empty `data` for a free slot).
struct HashMapOffsets {
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>> keys;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::StringVector>>> values;
};

// Writes a hash map slot by slot and consumes it.
HashMapOffsets finish_hash_map(HashMapBuilder&& map, FlatBuilder& builder);

}  // namespace tirn
