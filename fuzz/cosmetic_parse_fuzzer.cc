// Any bytes as one cosmetic line, and as a whole list: the cosmetic parser,
// the line classifier and the JSON writers must answer without crashing or
// reading out of bounds, and every accepted rule must keep its invariants.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/filters/cosmetic.h"
#include "engine/lists.h"

namespace {

void check_list(const std::optional<std::vector<std::uint64_t>>& list) {
  if (!list) return;
  if (list->empty() || !std::is_sorted(list->begin(), list->end())) __builtin_trap();
}

void check_rule(const tirn::CosmeticFilter& rule, std::string_view line) {
  if (rule.selector.empty()) __builtin_trap();
  check_list(rule.hostnames);
  check_list(rule.not_hostnames);
  check_list(rule.entities);
  check_list(rule.not_entities);
  if (rule.raw_line && *rule.raw_line != line) __builtin_trap();
  if (rule.is_unhide() && (rule.not_hostnames || rule.not_entities)) __builtin_trap();
  for (const auto& step : rule.selector) (void)tirn::to_json_text(step.to_json());
  if (rule.action) (void)tirn::to_json_text(rule.action->to_json());
  if (auto twin = rule.hidden_generic_rule()) {
    if (twin->has_domain_lists()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tirn::PermissionMask permission{size > 0 ? data[0] : std::uint8_t{0}};

  if (auto rule = tirn::CosmeticFilter::parse(text, true, permission)) check_rule(*rule, text);
  (void)tirn::get_hashes_from_labels(text, size, size / 2);

  const tirn::ParseOptions standard{};
  const tirn::ParseOptions hosts{tirn::FilterFormat::kHosts, tirn::RuleTypes::kAll, permission};
  for (const auto& options : {standard, hosts}) {
    const tirn::lists::ParsedRules rules = tirn::lists::parse_filters(text, true, options);
    for (const auto& rule : rules.cosmetic) check_rule(rule, *rule.raw_line);
  }
  (void)tirn::lists::read_list_metadata(text);
  return 0;
}
