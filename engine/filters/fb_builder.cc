#include "engine/filters/fb_builder.h"

#include <span>

#include "engine/filters/flat.h"

namespace tirn {

std::uint32_t EngineFlatBuilder::get_or_insert_unique_domain_hash(std::uint64_t hash) {
  const auto [it, inserted] = unique_domains_index_.try_emplace(
      hash, static_cast<std::uint32_t>(unique_domains_hashes_.size()));
  if (inserted) unique_domains_hashes_.push_back(hash);
  return it->second;
}

EngineFlatBuilder::FinishResult EngineFlatBuilder::finish(
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilterList>>> network_rules,
    flatbuffers::Offset<fb::CosmeticFilters> cosmetic_filters,
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::SourceInfo>>> source_info,
    bool debug) && {
  const auto domains = create_vector(std::span<const std::uint64_t>(unique_domains_hashes_));
  fb::EngineArgs args;
  args.network_rules = network_rules;
  args.unique_domains_hashes = domains;
  args.cosmetic_filters = cosmetic_filters;
  args.debug = debug;
  args.source_info = source_info;
  const auto root = fb::create(*this, args);
  // The root offset, and the padding that aligns the whole buffer.
  if (failed() || !reserve(16)) return *error();

  // An empty [ulong] vector does not raise the builder's alignment by
  // itself; the buffer's length must still be a multiple of 8 so that it
  // can be viewed in place from an 8-aligned copy.
  builder_.TrackMinAlign(VerifiedFlatbufferMemory::kMinAlignment);
  builder_.Finish(root);

  unique_domains_hashes_ = {};
  unique_domains_index_ = {};
  VerifiedFlatbufferMemory memory = VerifiedFlatbufferMemory::from_builder(builder_);
  // The builder is consumed: its buffer goes now rather than with the object.
  builder_.Reset();
  return memory;
}

}  // namespace tirn
