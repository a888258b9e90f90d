// Filling a scriptlet with a rule's arguments.
//
// A scriptlet resource is either a template, whose placeholders {{1}} to
// {{9}} receive the arguments as escaped string contents, or a named function
// ("function name(...) {...}"), which is called with the arguments as string
// literals. Arguments are escaped as the contents of a JSON string, so no
// argument can end the string it lands in.
//
// Pure functions over bytes. The regular expressions behind them are built
// once per process, safely under concurrent first use, and are then shared
// read-only by every thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <span>

#include <re2/re2.h>

namespace tirn::resource_storage {

// Arguments beyond this many are never placed into a template.
inline constexpr int kMaxTemplateArguments = 9;

// The pattern text matching the placeholder of argument `index`: the
// escaped text of "{{", the decimal index and "}}".
std::string template_argument_regex(int index);

// The compiled placeholder expression of argument `index`, built once.
// REQUIRES: 1 <= index <= kMaxTemplateArguments.
const RE2& template_argument_re(int index);

// The name of a function-style scriptlet: `content` begins with "function",
// white space, a name free of "(){}" and white space, optional white space
// and "(". White space is Unicode White_Space. nullopt for any other content.
// The view points into `content`.
std::optional<std::string_view> extract_function_name(std::string_view content);

// `argument` escaped as the contents of a JSON string: '"' and '\' get a
// backslash; 0x08, 0x09, 0x0A, 0x0C and 0x0D become \b \t \n \f \r; other
// bytes below 0x20 become \u00XX (lowercase hex); all other bytes, invalid
// UTF-8 included, are copied.
std::string stringify_arg(std::string_view argument);

// stringify_arg between double quotes: a JSON string literal.
std::string stringify_arg_quoted(std::string_view argument);

// `template_text` with the first placeholder of argument i replaced by
// stringify_arg(arguments[i - 1]), for i from 1 to min(arguments, 9). The
// replacement is literal: '$' and '\' in an argument carry no meaning, and
// text an argument brings in is never taken for a placeholder itself.
// Repeated placeholders after the first, placeholders without an argument
// and arguments past the ninth are left alone.
std::string patch_template_scriptlet(std::string_view template_text,
                                     std::span<const std::string> arguments);

}  // namespace tirn::resource_storage
