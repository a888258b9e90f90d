// Unicode text helpers for what the application compares and trims. Every
// function takes any bytes: invalid UTF-8 is never read past its end and is
// handled by the documented ASCII fallback.
#pragma once

#include <string>
#include <string_view>

namespace tirn::platform {

// Removes white space and line breaks (Unicode space, line and paragraph
// separators, tab, line feed, CR, form feed, vertical tab, U+0085) from both
// ends. Stops at the first invalid UTF-8 sequence from either side.
std::string trimWhitespaceAndNewlines(std::string_view text);

// Unicode lower case of valid UTF-8; ASCII lower case of anything else.
std::string lowercased(std::string_view text);

// Equal when letter case is ignored (Unicode case folding for valid UTF-8,
// ASCII otherwise).
bool equalsIgnoringCase(std::string_view a, std::string_view b);

bool isValidUtf8(std::string_view text);

}  // namespace tirn::platform
