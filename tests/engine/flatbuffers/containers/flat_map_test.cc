/*
 * Writes hash maps into a FlatBuffers buffer and reads them back through the map view, checking
 * key order, lookups and missing data. A map is stored as two parallel vectors, sorted keys and
 * their records, held by a small root table. The writer and the view must agree on that table's
 * layout, because no schema describes it here.
 */
#include "engine/flatbuffers/containers/flat_map.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/filters/flat.h"

namespace tirn {

namespace {
// A stand-in for the cosmetic builder's per-host record.
struct HostRules {
  std::vector<std::string> unhide;
};
}  // namespace

// Tells the map builder how to turn one record into its table. The specialisation has to come
// before the first use that instantiates it, which is the finish call in the writer below.
template <>
struct FlatSerialize<HostRules> {
  static flatbuffers::Offset<fb::HostnameSpecificRules> serialize(FlatBuilder& builder, HostRules rules) {
    fb::HostnameSpecificRulesArgs args;
    // An empty list leaves the offset unset, so the field is absent and reads back as null. The
    // strings are written before the table is created, as FlatBuffers doesn't allow nesting the
    // two.
    if (!rules.unhide.empty()) args.unhide = builder.create_string_vector(rules.unhide);
    return fb::create(builder, args);
  }
};

namespace {

// A written map: its two vectors are fields 0 and 1 of a plain root table.
struct WrittenMap {
  std::vector<std::uint8_t> bytes;
  // The view points into bytes, so this object must outlive it and anything obtained from it.
  FlatMapView<fb::HostnameSpecificRules> view() const {
    const auto* root = flatbuffers::GetRoot<flatbuffers::Table>(bytes.data());
    // These are vtable offsets, not field indexes: field n sits at 4 + 2n, so fields 0 and 1 are
    // at 4 and 6.
    return {root->GetPointer<const flatbuffers::Vector<std::uint64_t>*>(4),
            root->GetPointer<const flatbuffers::Vector<flatbuffers::Offset<fb::HostnameSpecificRules>>*>(6)};
  }
};

class PairWriter : public FlatBuilder {
 public:
  WrittenMap write(std::unordered_map<std::uint64_t, HostRules> map) {
    // Both vectors must be complete before StartTable, since no vector can be built while a table
    // is open.
    const auto offsets = FlatMapBuilder::finish(std::move(map), *this);
    const auto start = builder_.StartTable();
    builder_.AddOffset(4, offsets.index);
    builder_.AddOffset(6, offsets.values);
    builder_.Finish(flatbuffers::Offset<flatbuffers::Table>(builder_.EndTable(start)));
    // Copies the finished buffer, so the result doesn't depend on the writer staying alive.
    return {{builder_.GetBufferPointer(), builder_.GetBufferPointer() + builder_.GetSize()}};
  }
};

std::string first_unhide(const fb::HostnameSpecificRules* rules) {
  if (rules == nullptr || rules->unhide() == nullptr) return "<none>";
  // Reading element 0 relies on the serialiser above never writing an empty list.
  return rules->unhide()->Get(0)->str();
}

TEST(FlatMap, KeysAscendingEachOnceAndFoundByBisection) {
  std::unordered_map<std::uint64_t, HostRules> map;
  // Unordered keys that include the largest 64-bit value and one beyond 32 bits, so truncating a
  // key would show up.
  for (std::uint64_t key : {900ull, 5ull, 0xFFFFFFFFFFFFFFFFull, 77ull, 1ull << 40}) {
    map[key].unhide.push_back("sel-" + std::to_string(key));
  }
  PairWriter writer;
  const WrittenMap written = writer.write(std::move(map));
  const auto view = written.view();
  const std::vector<std::uint64_t> keys(view.keys().begin(), view.keys().end());
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{5, 77, 900, 1ull << 40, 0xFFFFFFFFFFFFFFFFull}));
  for (std::uint64_t key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(first_unhide(view.get(key)), "sel-" + std::to_string(key));
  }
  // Misses on different sides of the stored keys: below the smallest, between 5 and 77, just past
  // 900, and one short of the largest.
  for (std::uint64_t absent : {0ull, 6ull, 901ull, 0xFFFFFFFFFFFFFFFEull}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(view.get(absent), nullptr);
  }
}

TEST(FlatMap, EmptyMapFindsNothing) {
  PairWriter writer;
  const WrittenMap written = writer.write({});
  EXPECT_EQ(written.view().size(), 0u);
  EXPECT_EQ(written.view().get(0), nullptr);
}

TEST(FlatMap, EmptyListsOfARecordAreOmitted) {
  std::unordered_map<std::uint64_t, HostRules> map;
  map[1];  // a record without any text
  PairWriter writer;
  const WrittenMap written = writer.write(std::move(map));
  const fb::HostnameSpecificRules* rules = written.view().get(1);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->unhide(), nullptr);
}

}  // namespace
}  // namespace tirn
