// Test helper: what a regex manager's cache holds, read from the inside,
// and the manager a blocker uses.
#pragma once

#include <algorithm>
#include <cstddef>

#include "engine/blocker.h"
#include "engine/regex_manager.h"

namespace tirn::testing {

struct RegexManagerProbe {
  // The manager a blocker's checks use. REQUIRES: no check is running.
  static const RegexManager& of(const Blocker& blocker) { return blocker.cell_->manager; }
  // Entries, one per rule key ever tested.
  static std::size_t entry_count(const RegexManager& manager) { return manager.map_.size(); }
  // Entries that hold a compiled form now.
  static std::size_t compiled_count(const RegexManager& manager) {
    return static_cast<std::size_t>(std::count_if(manager.map_.begin(), manager.map_.end(),
                                                  [](const auto& item) { return item.second.regex.has_value(); }));
  }
  // Compilations since the manager was made.
  static std::size_t compilations(const RegexManager& manager) { return manager.compilations_; }
  // The manager's clock, as the last update_time set it.
  static RegexManager::Instant now(const RegexManager& manager) { return manager.now_; }
};

}  // namespace tirn::testing
