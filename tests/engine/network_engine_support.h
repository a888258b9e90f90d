// Test helpers: a network engine from a few plain list texts, built the way
// the engine builds one from a filter set, and what an engine holds, read
// from the inside.
#pragma once

#include <memory>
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

struct NetworkEngineProbe {
  // The engine's serialised rules.
  static const std::shared_ptr<const FilterDataContext>& filter_data_context(const NetworkEngine& engine) {
    return engine.context_;
  }
  // The resources the engine's checks take redirects from.
  static const ResourceStorage& resources(const NetworkEngine& engine) { return engine.resources_; }
};

}  // namespace tirn::testing
