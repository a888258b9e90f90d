/*
 * Writes a finished hash map into the buffer as two parallel vectors, free slots included, so a
 * slot found in the keys indexes the values directly.
 */
#include "engine/flatbuffers/containers/hash_index.h"

#include "engine/flatbuffers/fb_network_filter_generated.h"

namespace tirn {

HashMapOffsets finish_hash_map(HashMapBuilder&& map, FlatBuilder& builder) {
  HashMapOffsets offsets;
  offsets.keys = builder.create_string_vector(map.keys());
  std::vector<flatbuffers::Offset<fb::StringVector>> tables;
  tables.reserve(map.table_size());
  for (StringVector& texts : map.values()) {
    // FlatBuffers cannot nest objects under construction, so the string vector is completed before
    // its table starts.
    auto data = builder.create_string_vector(texts);
    if (!builder.require(data, "data")) return {};
    tables.push_back(builder.create_table(1, [&](flatbuffers::FlatBufferBuilder& raw) {
      return fb::CreateStringVector(raw, data);
    }));
    texts = {};
  }
  offsets.values = builder.create_vector(std::span<const flatbuffers::Offset<fb::StringVector>>(tables));
  return offsets;
}

}  // namespace tirn
