// Any bytes as a rule pattern and as the text it is tested on: compiling
// (plain or complete expression, single or fused) and matching must answer
// without crashing; a refused pattern is simply an invalid rule.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/regex_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // Pattern pieces are separated by NUL; the last piece is the text.
  std::vector<std::string_view> pieces;
  for (std::size_t nul; (nul = rest.find('\0')) != std::string_view::npos;) {
    pieces.push_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  const std::string_view text = rest;

  tirn::RegexRuleFlags flags;
  flags.is_regex = (selector & 1) != 0;
  flags.is_complete_regex = (selector & 2) != 0;
  flags.left_anchor = (selector & 4) != 0;
  flags.right_anchor = (selector & 8) != 0;
  flags.match_case = (selector & 16) != 0;

  tirn::RegexManager manager;
  (void)manager.matches(flags, pieces, 1, text);
  manager.update_time();
  (void)manager.matches(flags, pieces, 1, text);
  for (std::string_view piece : pieces) {
    (void)tirn::regex_manager::pattern_to_regex(piece, flags);
  }
  return 0;
}
