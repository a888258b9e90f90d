/*
 * Splits a scriptlet rule's text into its arguments, working left to right on a shrinking view of
 * the input. Each pass takes one argument, quoted or bare, and uses the separator search to find
 * its end. That search also reports whether it passed an escaped separator, which decides if the
 * argument is unescaped or copied as written.
 */
#include "engine/resources/scriptlet_args.h"

#include <cassert>

#include "engine/utils/unicode_text.h"

namespace tirn::resource_storage {

SeparatorSearch index_next_unescaped_separator(std::string_view text, char separator) {
  assert(separator != '\\' && "assertion failed: separator != '\\\\'");
  SeparatorSearch result;
  std::size_t from = 0;
  // After an escaped separator in the last byte, `from` equals the size; find then returns npos
  // and the search ends.
  while (from <= text.size()) {
    const std::size_t found = text.find(separator, from);
    if (found == std::string_view::npos) return result;
    std::size_t backslashes = 0;
    while (backslashes < found && text[found - 1 - backslashes] == '\\') ++backslashes;
    // An even run is backslashes escaping each other. In "a\,b,c" the comma at 2 has one backslash
    // and is passed; the one at 4 has none and is returned.
    if (backslashes % 2 == 0) {
      result.position = found;
      return result;
    }
    result.passed_escaped = true;
    from = found + 1;
  }
  return result;
}

namespace {

// Undoes "\," inside an argument that had an escaped separator; every other
// backslash sequence is kept as written and a lone final backslash dropped.
std::string unescape_separators(std::string_view argument) {
  std::string out;
  out.reserve(argument.size());
  bool pending_backslash = false;
  for (char c : argument) {
    if (c == '\\') {
      if (pending_backslash) {
        out += "\\\\";
        pending_backslash = false;
      } else {
        pending_backslash = true;
      }
      continue;
    }
    // Bytes of a multi-byte character never equal '\\' or ',', so working
    // byte by byte gives the same result as working by character.
    if (pending_backslash && c != ',') out += '\\';
    out += c;
    pending_backslash = false;
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::string>> parse_scriptlet_args(std::string_view text) {
  std::vector<std::string> arguments;
  std::string_view rest = trim_unicode_whitespace_start(text);
  while (!rest.empty()) {
    std::string_view argument;
    bool passed_escaped = false;
    const char first = rest.front();
    if (first == '"' || first == '\'' || first == '`') {
      rest.remove_prefix(1);
      const SeparatorSearch closing = index_next_unescaped_separator(rest, first);
      if (!closing.position) return std::nullopt;
      argument = rest.substr(0, *closing.position);
      passed_escaped = closing.passed_escaped;
      rest = trim_unicode_whitespace_start(rest.substr(*closing.position + 1));
      if (!rest.empty()) {
        if (rest.front() != ',') return std::nullopt;
        rest.remove_prefix(1);
      }
    } else {
      const SeparatorSearch comma = index_next_unescaped_separator(rest, ',');
      const std::size_t end = comma.position.value_or(rest.size());
      argument = trim_unicode_whitespace_end(rest.substr(0, end));
      passed_escaped = comma.passed_escaped;
      // A comma at the very end leaves nothing to read, so "a," gives one argument, while "a,,b"
      // still yields the empty middle one.
      rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    }
    // Without an escaped separator the text is kept exactly, so a final backslash survives here.
    arguments.push_back(passed_escaped ? unescape_separators(argument) : std::string(argument));
    // Leading white space must go before the next pass tests for an opening quote.
    rest = trim_unicode_whitespace_start(rest);
  }
  return arguments;
}

}  // namespace tirn::resource_storage
