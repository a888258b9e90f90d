// EngineFlatBuilder: the builder of one engine's flat buffer. It is a
// FlatBuilder (checked size limit, sticky error) with the engine's table of
// unique domain hashes, which lets every rule refer to a domain by a 32-bit
// position instead of repeating its 64-bit hash.
//
// Call order: create it; write rules, cosmetic tables and source records
// (their writers call create_string and get_or_insert_unique_domain_hash);
// then finish() once, which consumes the builder. Single-threaded; lives for
// one engine construction.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/flatbuffers/containers/flat_serialize.h"
#include "engine/flatbuffers/unsafe_tools.h"

namespace tirn {

namespace fb {
struct NetworkFilterList;
struct CosmeticFilters;
struct SourceInfo;
}  // namespace fb

// Hashes a 64-bit key that is already a well-mixed hash by using it as is.
struct PreHashedHasher {
  std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(key); }
};

class EngineFlatBuilder : public FlatBuilder {
 public:
  explicit EngineFlatBuilder(std::size_t size_limit = kMaxBufferSize) : FlatBuilder(size_limit) {}

  // The position of `hash` in the unique domain table, appending it when it
  // is new: positions count from 0 in first-seen order.
  std::uint32_t get_or_insert_unique_domain_hash(std::uint64_t hash);

  // The hashes in position order (for tests and statistics).
  const std::vector<std::uint64_t>& unique_domains_hashes() const { return unique_domains_hashes_; }

  // Writes the unique domain table (a [ulong] vector) and the root
  // fb::Engine from the given offsets (`debug` written only when true),
  // finishes the buffer without file identifier or size prefix, and copies
  // it into aligned memory. The finished length is a multiple of 8.
  // Gives the builder's error instead when any write failed (the buffer
  // would have passed its size limit, or a required field was missing).
  using FinishResult = std::variant<VerifiedFlatbufferMemory, FlatBufferError>;
  FinishResult finish(
      flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilterList>>> network_rules,
      flatbuffers::Offset<fb::CosmeticFilters> cosmetic_filters,
      flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::SourceInfo>>> source_info,
      bool debug) &&;

 private:
  std::vector<std::uint64_t> unique_domains_hashes_;
  std::unordered_map<std::uint64_t, std::uint32_t, PreHashedHasher> unique_domains_index_;
};

}  // namespace tirn
