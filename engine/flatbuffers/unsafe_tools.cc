#include "engine/flatbuffers/unsafe_tools.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdlib>
#include <cstring>

namespace tirn {

VerifiedFlatbufferMemory VerifiedFlatbufferMemory::from_builder(
    const flatbuffers::FlatBufferBuilder& builder) {
  return from_raw_unchecked({builder.GetBufferPointer(), builder.GetSize()});
}

VerifiedFlatbufferMemory VerifiedFlatbufferMemory::from_raw_unchecked(
    std::span<const std::uint8_t> bytes) {
  VerifiedFlatbufferMemory memory;
  memory.raw_data_.assign(bytes.size() + kMinAlignment, 0);
  const auto address = reinterpret_cast<std::uintptr_t>(memory.raw_data_.data());
  memory.start_ = address % kMinAlignment == 0 ? 0 : kMinAlignment - address % kMinAlignment;
  if (!bytes.empty()) {
    std::memcpy(memory.raw_data_.data() + memory.start_, bytes.data(), bytes.size());
  }
  // Views read vectors in place; a misaligned buffer would be undefined
  // behaviour there, so this is checked in every build.
  if (reinterpret_cast<std::uintptr_t>(memory.data().data()) % kMinAlignment != 0) std::abort();
  return memory;
}

}  // namespace tirn
