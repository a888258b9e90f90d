#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tirn {

// The ASCII form of a host name, as filter rules and requests compare them.
//
// An all-ASCII host is lowered (A-Z only) and never refused: filter lists
// name hosts such as "r3---sn-abc.googlevideo.com" or "-x.com" that strict
// IDNA checks would reject. A host with any non-ASCII byte goes through
// UTS #46 domain-to-ASCII (non-transitional, no STD3 rules, hyphen and DNS
// length checks off, as URL parsers do); invalid UTF-8 or a refusal by the
// mapping gives nullopt.
std::optional<std::string> host_to_ascii(std::string_view host);

// True when every byte is below 0x80.
bool is_ascii(std::string_view text);

// Copy of `text` with 'A'-'Z' lowered and every other byte unchanged.
std::string ascii_lowercase(std::string_view text);

// The same lowering over `size` bytes at `bytes`, in place.
void ascii_lowercase_in_place(char* bytes, std::size_t size);

}  // namespace tirn
