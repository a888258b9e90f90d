// The writing side shared by every flat container: `FlatBuilder`, a
// FlatBuffers builder that refuses, cleanly and in every build type, to grow
// past its size limit; and `FlatSerialize`, the trait that writes one
// builder-side value (a list, a set, a container) into it.
//
// Size limit. FlatBuffers offsets are 32-bit and signed in places, so a
// buffer cannot pass 2 GiB; the library only asserts that, and its assertion
// is compiled out of release builds. Every write here first checks a
// conservative bound of the bytes it will add. When the bound would pass the
// limit, nothing is written, the builder records `FlatBufferErrorKind::kTooLarge`
// and from then on every operation is a no-op that returns a null offset. The
// error is sticky: whoever finishes the buffer sees it (`error()`), so a
// partly written buffer can never be taken for a good one.
//
// Not thread-safe; one builder is used by one thread for one build.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tirn {

enum class FlatBufferErrorKind : std::uint8_t {
  kTooLarge = 1,              // the buffer would pass its size limit
  kMissingRequiredField = 2,  // a table was written without a required field
};

// Why a flat buffer could not be written.
struct FlatBufferError {
  FlatBufferErrorKind kind = FlatBufferErrorKind::kTooLarge;
  // For kMissingRequiredField: the schema name of the missing field (a static
  // text); empty otherwise.
  std::string_view field;

  // "cannot grow buffer beyond 2 gigabytes", or "missing required field "
  // followed by the field name.
  std::string message() const;

  friend bool operator==(const FlatBufferError&, const FlatBufferError&) = default;
};

// A FlatBuffers builder with a checked size limit (see the file comment).
// Default values are never forced, so scalars equal to their schema default
// are omitted. Strings are not de-duplicated.
class FlatBuilder {
 public:
  // The largest buffer FlatBuffers can address: 2^31 - 1 bytes.
  static constexpr std::size_t kMaxBufferSize = FLATBUFFERS_MAX_BUFFER_SIZE;

  // `size_limit` above kMaxBufferSize is lowered to it; tests pass small
  // limits to reach the limit cheaply.
  explicit FlatBuilder(std::size_t size_limit = kMaxBufferSize);
  FlatBuilder(const FlatBuilder&) = delete;
  FlatBuilder& operator=(const FlatBuilder&) = delete;
  virtual ~FlatBuilder() = default;

  // A standard FlatBuffers string (length, bytes, NUL).
  flatbuffers::Offset<flatbuffers::String> create_string(std::string_view text);

  // A vector of scalars, aligned to the scalar's size.
  template <typename T>
    requires std::is_arithmetic_v<T>
  flatbuffers::Offset<flatbuffers::Vector<T>> create_vector(std::span<const T> items) {
    if (!reserve_array(items.size(), sizeof(T))) return 0;
    return builder_.CreateVector(items.data(), items.size());
  }

  // A vector of offsets (tables or strings), in the given order.
  template <typename T>
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<T>>> create_vector(
      std::span<const flatbuffers::Offset<T>> items) {
    if (!reserve_array(items.size(), sizeof(flatbuffers::uoffset_t))) return 0;
    return builder_.CreateVector(items.data(), items.size());
  }

  // A vector of strings: each text is written in order, then the vector.
  // Works for any range whose elements convert to std::string_view.
  template <typename Range>
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
  create_string_vector(const Range& texts) {
    std::vector<flatbuffers::Offset<flatbuffers::String>> offsets;
    for (const auto& text : texts) offsets.push_back(create_string(std::string_view(text)));
    return create_vector(std::span<const flatbuffers::Offset<flatbuffers::String>>(offsets));
  }

  // Writes one table of a schema type with at most `slot_count` fields:
  // `write` receives the raw FlatBuffers builder and calls the generated
  // Create function. Skipped (null offset) once the builder has failed or
  // when the table could pass the limit.
  template <typename Write>
  auto create_table(std::size_t slot_count, Write&& write)
      -> decltype(write(std::declval<flatbuffers::FlatBufferBuilder&>())) {
    if (!reserve(kTableBytesPerSlot * slot_count + kTableFixedBytes)) return 0;
    return write(builder_);
  }

  // Records a missing required field (a programming error of the caller)
  // unless `offset` is set. Returns whether it is set. Once the builder has
  // failed for another reason, offsets are null by design and nothing more
  // is recorded.
  template <typename T>
  bool require(flatbuffers::Offset<T> offset, std::string_view field) {
    if (!offset.IsNull()) return true;
    if (!error_) error_ = FlatBufferError{FlatBufferErrorKind::kMissingRequiredField, field};
    return false;
  }

  // The first error met, if any; every later write was skipped.
  const std::optional<FlatBufferError>& error() const { return error_; }
  bool failed() const { return error_.has_value(); }

  // Bytes written so far.
  std::size_t size() const { return builder_.GetSize(); }
  std::size_t size_limit() const { return size_limit_; }

 protected:
  // True when `bytes` more bytes stay below the limit; otherwise records
  // kTooLarge. Always false once the builder has failed.
  bool reserve(std::size_t bytes);
  bool reserve_array(std::size_t count, std::size_t element_size);

  flatbuffers::FlatBufferBuilder builder_;

 private:
  // Bounds of what FlatBuffers adds around the payload: alignment padding
  // (at most 7 bytes, the buffer's largest alignment being 8), length
  // fields, the NUL of a string, and per table field up to 8 bytes of value,
  // 7 of padding, 2 of vtable entry; plus the table's vtable header and its
  // vtable offset.
  static constexpr std::size_t kArrayOverhead = 16;
  static constexpr std::size_t kTableBytesPerSlot = 24;
  static constexpr std::size_t kTableFixedBytes = 32;

  std::size_t size_limit_;
  std::optional<FlatBufferError> error_;
};

// Writes one builder-side value into a FlatBuilder, consuming it, and gives
// its offset (containers give a pair of offsets). Specialised per value type:
//   static auto serialize(FlatBuilder& builder, T value);
template <typename T>
struct FlatSerialize;

template <typename T>
auto flat_serialize(FlatBuilder& builder, T&& value) {
  return FlatSerialize<std::remove_cvref_t<T>>::serialize(builder, std::forward<T>(value));
}

// A list of table offsets: one vector, in list order.
template <typename T>
struct FlatSerialize<std::vector<flatbuffers::Offset<T>>> {
  static flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<T>>> serialize(
      FlatBuilder& builder, const std::vector<flatbuffers::Offset<T>>& offsets) {
    return builder.create_vector(std::span<const flatbuffers::Offset<T>>(offsets));
  }
};

// A list of owned texts: each written in list order, then the vector.
template <>
struct FlatSerialize<std::vector<std::string>> {
  static flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
  serialize(FlatBuilder& builder, const std::vector<std::string>& texts) {
    return builder.create_string_vector(texts);
  }
};

// A list of borrowed texts: as for owned texts.
template <>
struct FlatSerialize<std::vector<std::string_view>> {
  static flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
  serialize(FlatBuilder& builder, const std::vector<std::string_view>& texts) {
    return builder.create_string_vector(texts);
  }
};

// A list of unsigned 32-bit values: a vector of uint, in list order.
template <>
struct FlatSerialize<std::vector<std::uint32_t>> {
  static flatbuffers::Offset<flatbuffers::Vector<std::uint32_t>> serialize(
      FlatBuilder& builder, const std::vector<std::uint32_t>& values) {
    return builder.create_vector(std::span<const std::uint32_t>(values));
  }
};

}  // namespace tirn
