#include "engine/filters/filter_data_context.h"

#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_slice.h"

namespace tirn {

std::shared_ptr<const FilterDataContext> FilterDataContext::create(VerifiedFlatbufferMemory memory) {
  const fb::Engine* root = fb::engine_root(memory.data());
  const auto hashes = as_slice(root->unique_domains_hashes());
  UniqueDomainsIndex index;
  index.reserve(hashes.size());
  for (std::size_t position = 0; position < hashes.size(); ++position) {
    index.emplace(hashes[position], static_cast<std::uint32_t>(position));
  }
  const bool debug = root->debug();
  return std::shared_ptr<const FilterDataContext>(
      new FilterDataContext(std::move(memory), std::move(index), debug));
}

const fb::Engine* FilterDataContext::root() const { return fb::engine_root(memory_.data()); }

}  // namespace tirn
