// The plain sorted set of texts: a hash set written as one vector of
// strings sorted ascending byte-wise, so that the stored order is the same
// whatever the set's (randomly seeded) iteration order.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/flatbuffers/containers/flat_serialize.h"

namespace tirn {

template <typename Hash, typename Equal, typename Alloc>
struct FlatSerialize<std::unordered_set<std::string, Hash, Equal, Alloc>> {
  static flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
  serialize(FlatBuilder& builder, const std::unordered_set<std::string, Hash, Equal, Alloc>& set) {
    std::vector<std::string_view> sorted(set.begin(), set.end());
    // std::string_view compares as unsigned bytes (char_traits<char>).
    std::sort(sorted.begin(), sorted.end());
    return builder.create_string_vector(sorted);
  }
};

}  // namespace tirn
