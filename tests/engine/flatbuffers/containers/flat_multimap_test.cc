/*
 * Builds small multimaps, serialises them into a FlatBuffer and checks what the view finds there.
 * MultiMapWriter turns entries into finished bytes, WrittenMultiMap keeps those bytes with the two
 * vectors located inside them, and values_under reads one key's run back as plain strings. The
 * last two tests need no buffer: one compares the single and batch searches with std::lower_bound,
 * the other edits a builder before it is finished.
 */
#include "engine/flatbuffers/containers/flat_multimap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/flatbuffers/containers/flat_map.h"
#include "engine/flatbuffers/containers/flat_serialize.h"

namespace tirn {
namespace {

// A finished buffer whose root is a bare pair of vectors; read back through
// the same views the engine uses.
struct WrittenMultiMap {
  // Owns the memory that index and values point into. A move hands over the same heap block and
  // keeps them valid, but a copy would still point into the source's bytes.
  std::vector<std::uint8_t> bytes;
  const flatbuffers::Vector<std::uint32_t>* index = nullptr;
  const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* values = nullptr;

  FlatMultiMapView<std::uint32_t, flatbuffers::String> view() const { return {index, values}; }
};

// Writes (key, text) entries in the given order as a multimap of strings.
class MultiMapWriter : public FlatBuilder {
 public:
  WrittenMultiMap write(const std::vector<std::pair<std::uint32_t, std::string>>& entries) {
    FlatMultiMapBuilder<std::uint32_t, flatbuffers::Offset<flatbuffers::String>> map;
    for (const auto& [key, text] : entries) map.insert(key, create_string(text));
    // The strings and both vectors must be complete before StartTable, because FlatBuffers does
    // not allow another object to be built inside an open table.
    const auto offsets = std::move(map).finish(*this);
    // A two-field table holding the pair, as a root.
    const auto start = builder_.StartTable();
    // These are vtable offsets, not field indexes: a table's first field is at 4 and its second at
    // 6. The reads below must use the same two values.
    builder_.AddOffset(4, offsets.index);
    builder_.AddOffset(6, offsets.values);
    builder_.Finish(flatbuffers::Offset<flatbuffers::Table>(builder_.EndTable(start)));
    WrittenMultiMap written;
    written.bytes.assign(builder_.GetBufferPointer(), builder_.GetBufferPointer() + builder_.GetSize());
    const auto* root = flatbuffers::GetRoot<flatbuffers::Table>(written.bytes.data());
    written.index = root->GetPointer<const flatbuffers::Vector<std::uint32_t>*>(4);
    written.values =
        root->GetPointer<const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>*>(6);
    return written;
  }
};

std::vector<std::string> values_under(const WrittenMultiMap& map, std::uint32_t key) {
  std::vector<std::string> texts;
  for (const flatbuffers::String* text : map.view().get(key)) texts.push_back(text->str());
  return texts;
}

TEST(FlatMultiMap, KeysSortedValuesInInsertionOrderPerKey) {
  MultiMapWriter writer;
  const WrittenMultiMap map =
      writer.write({{7, "seven"}, {3, "three-a"}, {9, "nine"}, {3, "three-b"}, {7, "seven-b"}, {3, "three-c"}});
  const std::vector<std::uint32_t> keys(map.view().keys().begin(), map.view().keys().end());
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{3, 3, 3, 7, 7, 9}));
  EXPECT_EQ(values_under(map, 3), (std::vector<std::string>{"three-a", "three-b", "three-c"}));
  EXPECT_EQ(values_under(map, 7), (std::vector<std::string>{"seven", "seven-b"}));
  EXPECT_EQ(values_under(map, 9), (std::vector<std::string>{"nine"}));  // the last position
}

TEST(FlatMultiMap, AbsentKeysYieldNothing) {
  MultiMapWriter writer;
  const WrittenMultiMap map = writer.write({{10, "a"}, {20, "b"}, {20, "c"}, {30, "d"}});
  // 0 and 9 lie before the first key, 11 and 25 in gaps, and the last two after the final key,
  // where a lower bound is the end of the index.
  for (std::uint32_t absent : {0u, 9u, 11u, 25u, 31u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(absent);
    EXPECT_TRUE(map.view().get(absent).empty());
  }
  EXPECT_EQ(values_under(map, 10), (std::vector<std::string>{"a"}));  // the first position
}

TEST(FlatMultiMap, EmptyBuilderWritesTwoEmptyVectors) {
  MultiMapWriter writer;
  const WrittenMultiMap map = writer.write({});
  ASSERT_NE(map.index, nullptr);
  ASSERT_NE(map.values, nullptr);
  EXPECT_EQ(map.index->size(), 0u);
  EXPECT_EQ(map.values->size(), 0u);
  EXPECT_TRUE(map.view().get(0).empty());
}

TEST(FlatMultiMap, LowerBoundAgreesWithStandardSearch) {
  // Every key of a few shapes, present or not, including runs of equal keys;
  // the batch search takes all the probes at once (more than one batch, so
  // a short last batch too).
  const std::vector<std::vector<std::uint32_t>> shapes = {
      {}, {5}, {5, 5}, {1, 2, 3}, {1, 1, 2, 2, 2, 9, 9}, {0, 4, 4, 4, 4, 4, 4, 4, 8, 12, 12}};
  std::vector<std::uint32_t> probes;
  for (std::uint32_t probe = 0; probe < 14; ++probe) probes.push_back(probe);
  for (const auto& keys : shapes) {
    // 99 marks a result the batch search did not write: the longest shape has 11 keys, so no
    // correct answer exceeds 11.
    std::vector<std::size_t> batched(probes.size(), 99);
    flat_lower_bounds(std::span<const std::uint32_t>(keys), std::span<const std::uint32_t>(probes),
                      std::span<std::size_t>(batched));
    for (const std::uint32_t probe : probes) {
      SCOPED_TRACE(::testing::Message() << "size " << keys.size() << " probe " << probe);
      const auto expected = static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), probe) - keys.begin());
      EXPECT_EQ(flat_lower_bound(std::span<const std::uint32_t>(keys), probe), expected);
      // The probes are 0 to 13 in order, so a probe's value is also its position in the results.
      // In the last shape probe 4 gives 1, 5 gives 8 and 13 gives 11.
      EXPECT_EQ(batched[probe], expected);
    }
  }
}

TEST(FlatMultiMap, RemoveIfKeepsTheOrderOfTheRest) {
  FlatMultiMapBuilder<std::uint32_t, flatbuffers::Offset<flatbuffers::String>> map;
  // The offsets are bare numbers that are never followed. Odd ones go under key 1 and even ones
  // under key 0, so the expected 1, 2, 5, 6 is insertion order, not key order.
  for (std::uint32_t o = 1; o <= 6; ++o) map.insert(o % 2, flatbuffers::Offset<flatbuffers::String>(o));
  map.remove_if([](flatbuffers::Offset<flatbuffers::String> v) { return v.o == 3 || v.o == 4; });
  std::vector<std::uint32_t> left;
  for (const auto& [key, value] : map.entries()) left.push_back(value.o);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 2, 5, 6}));
}

}  // namespace
}  // namespace tirn
