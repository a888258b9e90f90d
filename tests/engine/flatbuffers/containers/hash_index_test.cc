#include "engine/flatbuffers/containers/hash_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_set.h"

namespace tirn {
namespace {

// Looks a key up in written slots the way a reader of the buffer would:
// first slot from the hash and the table length, then the probe sequence,
// stopping at an equal key or a free (empty) slot.
std::optional<std::size_t> probe(const std::vector<std::string>& slots, std::string_view key) {
  std::size_t slot = HashSetBuilder::first_slot(key, slots.size());
  for (std::size_t step = 1; step <= slots.size(); ++step) {
    if (slots[slot].empty()) return std::nullopt;
    if (slots[slot] == key) return slot;
    slot = (slot + step) & (slots.size() - 1);
  }
  return std::nullopt;
}

TEST(HashIndex, GrowsByDoublingBeforeHalfFull) {
  HashSetBuilder set;
  EXPECT_EQ(set.table_size(), 4u);
  const std::vector<std::pair<std::string, std::size_t>> steps = {
      {"a", 4}, {"b", 4}, {"c", 8}, {"d", 8}, {"e", 16}, {"f", 16}, {"g", 16}, {"h", 16}, {"i", 32}};
  std::size_t count = 0;
  for (const auto& [key, size] : steps) {
    SCOPED_TRACE(key);
    set.insert(key);
    EXPECT_EQ(set.count(), ++count);
    EXPECT_EQ(set.table_size(), size);
  }
  set.insert("c");  // already present
  EXPECT_EQ(set.count(), count);
  EXPECT_EQ(set.table_size(), 32u);
}

TEST(HashIndex, EveryKeyIsFoundAlongItsProbeSequence) {
  // Enough keys to force collisions and several regrowths.
  HashSetBuilder set;
  std::vector<std::string> keys;
  for (int i = 0; i < 300; ++i) keys.push_back("class-" + std::to_string(i * 7919));
  for (const std::string& key : keys) set.insert(key);
  EXPECT_EQ(set.count(), keys.size());
  EXPECT_GE(set.table_size(), 2 * set.count());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const auto slot = probe(set.keys(), key);
    ASSERT_TRUE(slot.has_value());
  }
  EXPECT_FALSE(probe(set.keys(), "absent").has_value());
}

TEST(HashIndex, GetOrInsertKeepsTheFirstValueAndFollowsGrowth) {
  HashMapBuilder map;
  map.get_or_insert("x", {"first"}).push_back("second");
  // Offered value discarded; the same slot comes back.
  StringVector& again = map.get_or_insert("x", {"ignored"});
  EXPECT_EQ(again, (StringVector{"first", "second"}));
  // The third key makes the table grow; the returned reference must be the
  // new slot of that key.
  map.get_or_insert("y", {});
  map.get_or_insert("z", {"z1"}).push_back("z2");
  EXPECT_EQ(map.table_size(), 8u);
  const auto slot = probe(map.keys(), "z");
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(map.values()[*slot], (StringVector{"z1", "z2"}));
  const auto x_slot = probe(map.keys(), "x");
  ASSERT_TRUE(x_slot.has_value());
  EXPECT_EQ(map.values()[*x_slot], (StringVector{"first", "second"}));
}

TEST(HashIndex, SameKeysInSameOrderGiveTheSameTable) {
  HashSetBuilder one, two;
  for (const char* key : {"ad", "banner", "sponsor", "promo", "popup"}) {
    one.insert(key);
    two.insert(key);
  }
  EXPECT_EQ(one.keys(), two.keys());
}

// A FlatBuilder that can finish with any table as root.
class RootWriter : public FlatBuilder {
 public:
  template <typename T>
  std::vector<std::uint8_t> finish(flatbuffers::Offset<T> root) {
    builder_.Finish(root);
    return {builder_.GetBufferPointer(), builder_.GetBufferPointer() + builder_.GetSize()};
  }
};

std::vector<std::string> texts_of(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* v) {
  std::vector<std::string> texts;
  for (const flatbuffers::String* text : *v) texts.push_back(text->str());
  return texts;
}

// A set and a map written into cosmetic-table slots and read back as the
// buffer holds them: one entry per slot, empty strings and empty lists for
// free slots.
TEST(HashIndex, WrittenSlotBySlot) {
  RootWriter writer;
  HashSetBuilder set;
  set.insert("only");
  const std::vector<std::string> set_slots = set.keys();
  HashMapBuilder map;
  map.get_or_insert("lead", {"lead > a", "lead b"});
  const std::vector<std::string> map_slots = map.keys();

  fb::CosmeticFiltersArgs args;
  args.simple_class_rules = flat_serialize(writer, set);
  args.simple_id_rules = flat_serialize(writer, HashSetBuilder());
  args.misc_generic_selectors =
      flat_serialize(writer, std::unordered_set<std::string>{"[ad]", "#a > b", "div.x"});
  const HashMapOffsets complex = finish_hash_map(std::move(map), writer);
  args.complex_class_rules_index = complex.keys;
  args.complex_class_rules_values = complex.values;
  const HashMapOffsets empty = finish_hash_map(HashMapBuilder(), writer);
  args.complex_id_rules_index = empty.keys;
  args.complex_id_rules_values = empty.values;
  const std::vector<std::uint64_t> none;
  const std::vector<fb::StringOffset> no_strings;
  const std::vector<flatbuffers::Offset<fb::HostnameSpecificRules>> no_rules;
  args.hostname_hide_index = writer.create_vector(std::span<const std::uint64_t>(none));
  args.hostname_hide_values = writer.create_vector(std::span<const fb::StringOffset>(no_strings));
  args.hostname_inject_script_index = writer.create_vector(std::span<const std::uint64_t>(none));
  args.hostname_inject_script_values = writer.create_vector(std::span<const fb::StringOffset>(no_strings));
  args.hostname_index = writer.create_vector(std::span<const std::uint64_t>(none));
  args.hostname_values =
      writer.create_vector(std::span<const flatbuffers::Offset<fb::HostnameSpecificRules>>(no_rules));
  const auto table = fb::create(writer, args);
  ASSERT_FALSE(writer.failed());
  const std::vector<std::uint8_t> bytes = writer.finish(table);
  const auto* cosmetic = flatbuffers::GetRoot<fb::CosmeticFilters>(bytes.data());

  EXPECT_EQ(texts_of(cosmetic->simple_class_rules()), set_slots);
  EXPECT_EQ(texts_of(cosmetic->simple_id_rules()), (std::vector<std::string>(4, "")));
  // Byte-wise ascending, whatever the set's iteration order.
  EXPECT_EQ(texts_of(cosmetic->misc_generic_selectors()),
            (std::vector<std::string>{"#a > b", "[ad]", "div.x"}));

  EXPECT_EQ(texts_of(cosmetic->complex_class_rules_index()), map_slots);
  const auto* values = cosmetic->complex_class_rules_values();
  ASSERT_EQ(values->size(), map_slots.size());
  for (std::size_t slot = 0; slot < map_slots.size(); ++slot) {
    SCOPED_TRACE(slot);
    const std::vector<std::string> data = texts_of(values->Get(slot)->data());
    if (map_slots[slot].empty()) {
      EXPECT_TRUE(data.empty());
    } else {
      EXPECT_EQ(data, (std::vector<std::string>{"lead > a", "lead b"}));
    }
  }
  EXPECT_EQ(cosmetic->complex_id_rules_values()->size(), 4u);
}

}  // namespace
}  // namespace tirn
