// Test helper: a network engine from a few plain list texts, built the way
// the engine builds one from a filter set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/lists.h"
#include "engine/network_engine.h"

namespace tirn::testing {

// The engine of standard-format list texts, in order, with the default
// options.
inline Expected<NetworkEngine, FlatBufferError> network_engine_from_lists(std::vector<std::string> texts) {
  FilterSet set;
  for (std::string& text : texts) set.add_filter_list(std::move(text));
  return NetworkEngine::from_filter_set(std::move(set));
}

}  // namespace tirn::testing
