// FilterDataContext: the read side of one engine's flat buffer, shared by
// the engine, its network Blocker and its CosmeticFilterCache (each holds a
// reference; the buffer goes with the last one).
//
// What can be relied on: the buffer never changes after construction; the
// domain index maps every hash of fb::Engine.unique_domains_hashes to its
// position; the root table is opened anew by each root() call (nothing is
// cached that could go stale). Immutable after create(), but the engine
// around it is single-threaded: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/filters/fb_builder.h"
#include "engine/flatbuffers/unsafe_tools.h"

namespace tirn {

namespace fb {
struct Engine;
}

class FilterDataContext {
 public:
  using UniqueDomainsIndex = std::unordered_map<std::uint64_t, std::uint32_t, PreHashedHasher>;

  // Opens the root of `memory` (without verification: the buffer comes from
  // EngineFlatBuilder), reads the debug flag and indexes the domain table.
  static std::shared_ptr<const FilterDataContext> create(VerifiedFlatbufferMemory memory);

  const VerifiedFlatbufferMemory& memory() const { return memory_; }
  // The root table; valid as long as this context.
  const fb::Engine* root() const;

  // Position of a domain hash in fb::Engine.unique_domains_hashes, when any
  // network rule names that domain.
  std::optional<std::uint32_t> domain_position(std::uint64_t hash) const {
    const auto it = unique_domains_index_.find(hash);
    if (it == unique_domains_index_.end()) return std::nullopt;
    return it->second;
  }
  const UniqueDomainsIndex& unique_domains_index() const { return unique_domains_index_; }

  // The engine was built in debug mode: rules carry their text and origin.
  bool debug() const { return debug_; }

 private:
  FilterDataContext(VerifiedFlatbufferMemory memory, UniqueDomainsIndex index, bool debug)
      : memory_(std::move(memory)), unique_domains_index_(std::move(index)), debug_(debug) {}

  VerifiedFlatbufferMemory memory_;
  UniqueDomainsIndex unique_domains_index_;
  bool debug_;
};

}  // namespace tirn
