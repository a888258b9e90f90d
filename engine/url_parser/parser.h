// The engine's light address normaliser. It is not a general URL parser: it
// lowers the scheme, finds the host, percent-encodes the user information,
// lower-cases the host (converting a non-ASCII host to its IDNA ASCII form)
// and copies everything else (port, path, query, fragment) unchanged.
//
// Pure functions of their input; any bytes are safe input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tirn::url_parser {

enum class SchemeKind {
  kSpecial,     // http, https, ws, wss, ftp, gopher
  kFile,        // file (refused)
  kNotSpecial,  // every other scheme
};

SchemeKind scheme_kind(std::string_view lowered_scheme);

// True for the characters trimmed from both ends of an address: U+0000 to
// U+0020 (control characters and space).
constexpr bool c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// A normalised address and where its parts are.
struct Hostname {
  std::string serialization;  // the normalised address
  std::size_t scheme_end = 0;  // length of the scheme (index of its ':')
  std::size_t host_start = 0;  // host range inside `serialization`; empty
  std::size_t host_end = 0;    // when the address has no host

  // Fails (nullopt) on: nothing left after trimming; a first character that
  // is not an ASCII letter; a character outside [A-Za-z0-9+.-] before the
  // first ':'; no ':'; the scheme "file"; a non-ASCII host that IDNA refuses.
  static std::optional<Hostname> parse(std::string_view input);

  // The host that parse() finds, without the rest of the normalised text:
  // a view into `input` when the host is already in normal form (plain
  // lower-case ASCII), else into `storage`, which it then holds. Empty for
  // an address without a host; nullopt exactly where parse() fails.
  static std::optional<std::string_view> parse_host(std::string_view input, std::string& storage);

 private:
  static std::optional<Hostname> parse(std::string_view input, std::string_view* host_view);
};

}  // namespace tirn::url_parser
