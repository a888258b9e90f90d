// Test helper: how many distinct hashes a domain position index holds, read
// from the inside.
#pragma once

#include <cstddef>

#include "engine/filters/filter_data_context.h"

namespace tirn::testing {

struct DomainPositionIndexProbe {
  static std::size_t size(const DomainPositionIndex& index) { return index.size_; }
};

}  // namespace tirn::testing
