// VerifiedFlatbufferMemory: owns one finished engine buffer, copied to an
// 8-aligned address so that every [uint] and [ulong] vector inside it can be
// viewed in place as a plain array of 32-bit or 64-bit values.
//
// "Verified" means aligned and written by this engine's own builder, not run
// through a FlatBuffers verifier: the buffer never comes from outside the
// process. Move-only; moving keeps the bytes where they are, so views into
// `data()` stay valid for the life of the owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace flatbuffers {
class FlatBufferBuilder;
}

namespace tirn {

class VerifiedFlatbufferMemory {
 public:
  // The alignment of the buffer's first byte, and of its length.
  static constexpr std::size_t kMinAlignment = 8;

  // A copy of the bytes of a finished FlatBuffers builder.
  // REQUIRES: Finish() was called on `builder`.
  static VerifiedFlatbufferMemory from_builder(const flatbuffers::FlatBufferBuilder& builder);

  // A copy of `bytes`, taken as a finished engine buffer without any check.
  // Nothing but from_builder and tests calls it.
  static VerifiedFlatbufferMemory from_raw_unchecked(std::span<const std::uint8_t> bytes);

  VerifiedFlatbufferMemory(VerifiedFlatbufferMemory&&) noexcept = default;
  VerifiedFlatbufferMemory& operator=(VerifiedFlatbufferMemory&&) noexcept = default;
  VerifiedFlatbufferMemory(const VerifiedFlatbufferMemory&) = delete;
  VerifiedFlatbufferMemory& operator=(const VerifiedFlatbufferMemory&) = delete;

  // The buffer proper; its first byte lies on a multiple of kMinAlignment.
  std::span<const std::uint8_t> data() const {
    return {raw_data_.data() + start_, raw_data_.size() - kMinAlignment};
  }

 private:
  VerifiedFlatbufferMemory() = default;

  // The buffer preceded by `start_` zero bytes (0 to 7) and followed by the
  // rest of the kMinAlignment bytes of slack.
  std::vector<std::uint8_t> raw_data_;
  std::size_t start_ = 0;
};

}  // namespace tirn
