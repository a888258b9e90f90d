// A parsed absolute URL, strict or lenient about the characters it accepts.
// The text it was parsed from is kept exactly (absoluteString); components
// are read from GLib's URI parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tirn::platform {

class Url {
 public:
  // Strict parse, as a URL typed by the user is judged: the text must be an
  // absolute URI made only of the characters RFC 3986 allows (so no spaces,
  // no raw non-ASCII, every "%" followed by two hex digits). None otherwise.
  static std::optional<Url> parse(std::string_view text);
  // Lenient parse, for links handed over by the system: any text GLib reads
  // as an absolute URI. None otherwise.
  static std::optional<Url> parseLenient(std::string_view text);

  // The text as given.
  const std::string& absoluteString() const { return text_; }
  // Lower case.
  const std::string& scheme() const { return scheme_; }
  // Percent-decoded host; none when the URL has no authority ("tirn:x") or
  // its host does not decode to UTF-8 without NUL. May be empty ("tirn://").
  const std::optional<std::string>& host() const { return host_; }
  // Percent-decoded path; none when it does not decode to UTF-8 without NUL.
  const std::optional<std::string>& path() const { return path_; }

 private:
  static std::optional<Url> fromText(std::string_view text);

  std::string text_;
  std::string scheme_;
  std::optional<std::string> host_;
  std::optional<std::string> path_;
};

// Percent-encodes every byte that may not stand in a URL query (everything
// but letters, digits and -._~!$&'()*+,;=:@/?). None when `text` is not
// valid UTF-8.
std::optional<std::string> percentEncodeForQuery(std::string_view text);

}  // namespace tirn::platform
