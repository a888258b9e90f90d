// Token hashes of a text, shared by requests (over the lower-cased address)
// and rules (over patterns and host names), so both sides index by the same
// 64-bit SeaHash values.
//
// TokenBuffer is a fixed array that lives on the caller's stack; nothing here
// allocates. The tokenizer stops adding at kTokenLimit (255) entries, so one
// place always stays free for the terminating 0 that a request appends.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tirn::utils {

class TokenBuffer {
 public:
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kTokenLimit = 255;  // the tokenizer stops here

  TokenBuffer() = default;
  // Copies take the entries in use only (the rest is never initialised).
  TokenBuffer(const TokenBuffer& other) : size_(other.size_) {
    std::copy_n(other.entries_.begin(), size_, entries_.begin());
  }
  TokenBuffer& operator=(const TokenBuffer& other) {
    size_ = other.size_;
    std::copy_n(other.entries_.begin(), size_, entries_.begin());
    return *this;
  }

  // Appends `token`; ignored when the buffer is full (kCapacity entries).
  void push(std::uint64_t token) {
    if (size_ < kCapacity) entries_[size_++] = token;
  }
  void clear() { size_ = 0; }
  // Drops the entries from `size` on (nothing when fewer are held).
  void truncate(std::size_t size) { size_ = std::min(size_, size); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint64_t operator[](std::size_t index) const { return entries_[index]; }
  const std::uint64_t* begin() const { return entries_.data(); }
  const std::uint64_t* end() const { return entries_.data() + size_; }

 private:
  // Left uninitialised: only the first size_ entries are ever read, and
  // zeroing 2 KiB for every request cost more than filling it.
  std::array<std::uint64_t, kCapacity> entries_;
  std::size_t size_ = 0;
};

// Token runs at the ends of a text that are left out: a pattern's end may
// be only part of a token of the addresses it matches.
struct TokenSkip {
  bool first = false;  // the run starting at byte 0
  bool last = false;   // the run still open at the end
};

// Appends to `buffer` the SeaHash of every run of token characters (Unicode
// Alphabetic, or general category Nd, Nl or No; so '%', '_', '-' and '.' are
// separators) that is at least two bytes long and not next to a '*'.
// With `skip.first` a run starting at byte 0 is not taken (unless it
// reaches the end of the text); with `skip.last` a run still open at the
// end of the text is not taken. Invalid UTF-8 bytes count as separators.
// Stops as soon as the buffer holds kTokenLimit or more entries.
// An ASCII text (nearly every address) is scanned 64 bytes at a time; any
// other goes through fast_tokenizer_no_regex_bytewise.
void fast_tokenizer_no_regex(std::string_view text, TokenSkip skip, TokenBuffer& buffer);

// The same tokens, found one character at a time: the form that every text
// can take, and the one the ASCII scan must always agree with.
void fast_tokenizer_no_regex_bytewise(std::string_view text, TokenSkip skip, TokenBuffer& buffer);

}  // namespace tirn::utils
