#include "engine/resources/scriptlet_template.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tirn::resource_storage {
namespace {

// Unicode White_Space as an RE2 class body: RE2's own \s covers only ASCII
// blanks, and a scriptlet's "function" header may use any white space.
constexpr std::string_view kWhiteSpaceClass =
    "\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
    "\\x{202F}\\x{205F}\\x{3000}";

// The fixed expressions cannot fail to compile; if one ever did, every
// scriptlet answer would be wrong, so that is treated as a fatal fault.
std::unique_ptr<const RE2> compile_fixed(const std::string& pattern) {
  auto re = std::make_unique<const RE2>(pattern);
  if (!re->ok()) {
    std::fputs("fixed scriptlet expression failed to compile\n", stderr);
    std::abort();
  }
  return re;
}

const RE2& function_name_re() {
  static const std::unique_ptr<const RE2> re = [] {
    const std::string ws(kWhiteSpaceClass);
    return compile_fixed("^function[" + ws + "]+([^(){}" + ws + "]+)[" + ws + "]*\\(");
  }();
  return *re;
}

using TemplateArgumentRes = std::array<std::unique_ptr<const RE2>, kMaxTemplateArguments>;

const TemplateArgumentRes& template_argument_res() {
  static const TemplateArgumentRes res = [] {
    TemplateArgumentRes built;
    for (int i = 1; i <= kMaxTemplateArguments; ++i) {
      built[static_cast<std::size_t>(i - 1)] = compile_fixed(template_argument_regex(i));
    }
    return built;
  }();
  return res;
}

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string template_argument_regex(int index) {
  return RE2::QuoteMeta("{{") + std::to_string(index) + RE2::QuoteMeta("}}");
}

const RE2& template_argument_re(int index) {
  if (index < 1 || index > kMaxTemplateArguments) {
    std::fputs("template argument index out of range\n", stderr);
    std::abort();
  }
  return *template_argument_res()[static_cast<std::size_t>(index - 1)];
}

std::optional<std::string_view> extract_function_name(std::string_view content) {
  re2::StringPiece name;
  if (!RE2::PartialMatch(re2::StringPiece(content.data(), content.size()), function_name_re(),
                         &name)) {
    return std::nullopt;
  }
  return std::string_view(name.data(), name.size());
}

std::string stringify_arg(std::string_view argument) {
  std::string out;
  out.reserve(argument.size());
  for (const char ch : argument) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHexDigits[byte >> 4];
          out += kHexDigits[byte & 0x0F];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string stringify_arg_quoted(std::string_view argument) {
  return "\"" + stringify_arg(argument) + "\"";
}

std::string patch_template_scriptlet(std::string_view template_text,
                                     std::span<const std::string> arguments) {
  // Every placeholder is located in the template as written, before any
  // argument is inserted, so an argument holding "{{2}}" is inserted as it
  // stands instead of being filled in turn. Placeholders never overlap.
  struct Splice {
    std::size_t begin;
    std::size_t end;
    std::size_t argument;
  };
  std::vector<Splice> splices;
  const re2::StringPiece text(template_text.data(), template_text.size());
  const std::size_t count = std::min<std::size_t>(arguments.size(), kMaxTemplateArguments);
  for (std::size_t i = 0; i < count; ++i) {
    re2::StringPiece match;
    if (template_argument_re(static_cast<int>(i + 1))
            .Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1)) {
      const auto begin = static_cast<std::size_t>(match.data() - text.data());
      splices.push_back({begin, begin + match.size(), i});
    }
  }
  std::sort(splices.begin(), splices.end(),
            [](const Splice& a, const Splice& b) { return a.begin < b.begin; });

  std::string out;
  out.reserve(template_text.size());
  std::size_t copied = 0;
  for (const Splice& splice : splices) {
    out.append(template_text.substr(copied, splice.begin - copied));
    out += stringify_arg(arguments[splice.argument]);
    copied = splice.end;
  }
  out.append(template_text.substr(copied));
  return out;
}

}  // namespace tirn::resource_storage
