// Reading JSON that comes from outside (the server, the cache file) without
// letting its shape hurt us, and the text trimming the configuration rules
// use. Plain C++ over nlohmann-json: no GTK, no GLib, so the fuzz build
// compiles it too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tirn::services {

// Deeper documents are refused before parsing: nothing Tirn reads nests
// anywhere near this, and a parser or a destructor walking 100,000 levels
// is a crash waiting to happen.
inline constexpr std::size_t kMaxJsonNesting = 256;

// True when no array or object in `text` opens more than `maxDepth` levels
// deep (brackets inside strings do not count). Does not check the syntax.
bool jsonNestingWithin(std::string_view text, std::size_t maxDepth = kMaxJsonNesting);

// `text` as a JSON document: an object or an array at the top level (a bare
// string, number, boolean or null is no document of its own), strict UTF-8,
// nested at most kMaxJsonNesting deep. None otherwise. Duplicate keys keep
// the last value. A number beyond the range of a double (1e400) makes the
// whole text unreadable, as it does for the platform's JSON reader.
std::optional<nlohmann::json> parseJsonDocument(std::string_view text);

// Removes Unicode white space and line breaks (the Z categories, tab, line
// feed, vertical tab, form feed, carriage return and U+0085) from both ends.
// Invalid UTF-8 stops the trimming from that side.
std::string trimWhitespaceAndNewlines(std::string_view text);

// A JSON number (or boolean, as 1 or 0) read as a signed 64-bit integer:
// fractions cut toward zero, values beyond the range saturate at its ends.
// None for every other kind and for NaN.
std::optional<std::int64_t> jsonInt64(const nlohmann::json& value);

}  // namespace tirn::services
