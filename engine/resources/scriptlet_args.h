// Reading the argument text of a script-injection rule.
//
// The text inside the parentheses of "+js(...)" is a comma-separated list:
// the scriptlet's name, then its arguments. An argument is either quoted (",
// ' or `, up to the next unescaped same quote) or runs to the next comma not
// preceded by an odd number of backslashes. Pure functions over the bytes;
// safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tirn::resource_storage {

// Where the first unescaped `separator` of `text` lies, if anywhere, and
// whether an escaped one (odd count of backslashes in front) was passed first.
struct SeparatorSearch {
  std::optional<std::size_t> position;
  bool passed_escaped = false;
};

// REQUIRES: separator != '\\'.
SeparatorSearch index_next_unescaped_separator(std::string_view text, char separator);

// The arguments of `text`, or nullopt when a quoted argument has no closing
// quote or is followed by anything but white space and then ',' or the end.
// Empty or all-white-space text gives an empty list; "a,,b" gives three.
std::optional<std::vector<std::string>> parse_scriptlet_args(std::string_view text);

}  // namespace tirn::resource_storage
