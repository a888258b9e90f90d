// In-place views of scalar vectors of the engine's flat buffer.
//
// The engine's buffer starts on an 8-aligned address and has a length that
// is a multiple of 8 (VerifiedFlatbufferMemory), so every [uint] and [ulong]
// vector in it lies on its natural alignment and can be read as a plain
// array. The view checks that in every build: reading a misaligned array
// would be undefined behaviour, and the check costs one test per view.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <type_traits>

namespace tirn {

// The elements of `vector` as a span (empty for a null vector, which is how
// an omitted optional vector reads). Valid as long as the buffer.
template <typename T>
  requires std::is_arithmetic_v<T>
std::span<const T> as_slice(const flatbuffers::Vector<T>* vector) {
  static_assert(flatbuffers::is_scalar<T>::value);
#if FLATBUFFERS_LITTLEENDIAN == 0
  static_assert(sizeof(T) == 1, "in-place views need a little-endian host");
#endif
  if (vector == nullptr || vector->size() == 0) return {};
  const T* items = vector->data();
  if (reinterpret_cast<std::uintptr_t>(items) % alignof(T) != 0) std::abort();
  return {items, vector->size()};
}

}  // namespace tirn
