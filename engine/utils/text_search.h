// find_text: the position of the first occurrence of a text in another, as
// std::string_view::find gives it, for the short patterns of network rules
// searched in addresses.
//
// What can be relied on: the same answer as text.find(pattern, from) for all
// inputs (npos when `from` lies past the end; `from` itself for an empty
// pattern). It reads no byte outside either view.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tirn {

// A candidate start is found with memchr on the first byte, as the library
// does, but its last byte is compared before the middle: in an address most
// candidates (a '/', a '.') fail there, and the call to memcmp is saved.
inline std::size_t find_text(std::string_view text, std::string_view pattern, std::size_t from = 0) {
  constexpr std::size_t npos = std::string_view::npos;
  if (from > text.size()) return npos;
  const std::size_t length = pattern.size();
  if (length == 0) return from;
  if (length > text.size() - from) return npos;
  const char first = pattern.front();
  const char last = pattern.back();
  const char* const base = text.data();
  const char* at = base + from;
  const char* const stop = base + (text.size() - length) + 1;  // past the last possible start
  while (at < stop) {
    at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(stop - at)));
    if (at == nullptr) return npos;
    if (at[length - 1] == last &&
        (length <= 2 || std::memcmp(at + 1, pattern.data() + 1, length - 2) == 0)) {
      return static_cast<std::size_t>(at - base);
    }
    ++at;
  }
  return npos;
}

}  // namespace tirn
