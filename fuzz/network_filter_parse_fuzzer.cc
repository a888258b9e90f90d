// Any bytes as one network rule line and as one hosts-file host: the parser
// must answer with a rule or an error code, never crash or read out of
// bounds, and every accepted rule must keep its invariants.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/filters/network.h"

namespace {

using tirn::NetworkFilter;
using tirn::NetworkFilterMask;

void check_list(const std::optional<std::vector<std::uint64_t>>& list) {
  if (!list) return;
  if (list->empty()) __builtin_trap();
  if (std::adjacent_find(list->begin(), list->end(),
                         [](std::uint64_t a, std::uint64_t b) { return a >= b; }) != list->end()) {
    __builtin_trap();
  }
}

// True when `text` is a view into `line` (or an owned copy).
bool inside(const tirn::FilterText& text, std::string_view line) {
  if (text.is_owned()) return true;
  const std::string_view view = text.view();
  return view.data() >= line.data() && view.data() + view.size() <= line.data() + line.size();
}

void check_rule(const NetworkFilter& rule, std::string_view line) {
  check_list(rule.opt_domains);
  check_list(rule.opt_not_domains);
  check_list(rule.opt_to_domains);
  check_list(rule.opt_not_to_domains);
  if (rule.mask.intersects(NetworkFilterMask::kUnused)) __builtin_trap();
  if (rule.mask.contains(NetworkFilterMask::kMatchCase) &&
      !rule.mask.contains(NetworkFilterMask::kIsCompleteRegex)) {
    __builtin_trap();
  }
  if (rule.pattern.is_any_of()) __builtin_trap();  // only the optimizer makes these
  for (const tirn::FilterText& text : rule.pattern.texts()) {
    if (!inside(text, line)) __builtin_trap();
    if (text.view().empty()) __builtin_trap();  // an empty pattern is FilterPart::Empty
  }
  if (rule.hostname) {
    if (!inside(*rule.hostname, line)) __builtin_trap();
    for (const unsigned char c : rule.hostname->view()) {
      if (c >= 0x80 || (c >= 'A' && c <= 'Z')) __builtin_trap();
    }
  }
  if (rule.modifier_option && !inside(*rule.modifier_option, line)) __builtin_trap();
  if (rule.tag && !inside(*rule.tag, line)) __builtin_trap();

  const NetworkFilter copy = rule.clone();
  if (copy.get_id() != rule.get_id()) __builtin_trap();
  tirn::utils::TokenBuffer buffer;
  (void)rule.get_tokens(buffer);
  if (buffer.size() > tirn::utils::TokenBuffer::kCapacity) __builtin_trap();
  (void)rule.mask.to_string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const bool debug = size > 0 && (data[0] & 1) != 0;

  if (auto rule = NetworkFilter::parse(line, debug)) {
    check_rule(*rule, line);
    if (debug && (!rule->raw_line || rule->raw_line->view() != line)) __builtin_trap();
  }
  if (auto rule = NetworkFilter::parse_hosts_style(line, debug)) {
    if (rule->mask.bits != NetworkFilterMask::kDefault) __builtin_trap();
    if (rule->raw_line && !rule->raw_line->is_owned()) __builtin_trap();
    rule->raw_line.reset();  // the synthetic "||host^" text is not a view of the input
    check_rule(*rule, line);
  }
  return 0;
}
