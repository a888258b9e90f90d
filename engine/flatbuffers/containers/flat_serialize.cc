#include "engine/flatbuffers/containers/flat_serialize.h"

#include <algorithm>

namespace tirn {

std::string FlatBufferError::message() const {
  switch (kind) {
    case FlatBufferErrorKind::kTooLarge:
      return "cannot grow buffer beyond 2 gigabytes";
    case FlatBufferErrorKind::kMissingRequiredField:
      return "missing required field " + std::string(field);
  }
  return {};
}

// The builder starts with no capacity of its own: the engine's buffer grows
// to its final size anyway, and most builds are large.
FlatBuilder::FlatBuilder(std::size_t size_limit)
    : builder_(0), size_limit_(std::min(size_limit, kMaxBufferSize)) {
  builder_.ForceDefaults(false);
}

flatbuffers::Offset<flatbuffers::String> FlatBuilder::create_string(std::string_view text) {
  if (!reserve_array(text.size(), 1)) return 0;
  return builder_.CreateString(text.data(), text.size());
}

bool FlatBuilder::reserve(std::size_t bytes) {
  if (error_) return false;
  // Written so that nothing can wrap: size() never exceeds size_limit_.
  const std::size_t used = builder_.GetSize();
  if (bytes >= size_limit_ || used >= size_limit_ - bytes) {
    error_ = FlatBufferError{FlatBufferErrorKind::kTooLarge, {}};
    return false;
  }
  return true;
}

bool FlatBuilder::reserve_array(std::size_t count, std::size_t element_size) {
  if (element_size != 0 && count > (size_limit_ / element_size)) {
    return reserve(size_limit_);  // records kTooLarge
  }
  return reserve(count * element_size + kArrayOverhead);
}

}  // namespace tirn
