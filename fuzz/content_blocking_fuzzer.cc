// Any bytes as a filter list converted to content rules: the conversion and
// the JSON writer must answer without crashing, and the output must keep
// the forms the web engine's compiler accepts (ASCII, a non-empty url
// filter, never both domain lists, never an empty list).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content_blocking.h"
#include "engine/lists.h"
#include "engine/utils/idna.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tirn::FilterSet set(true);
  set.add_filter_list(std::string(reinterpret_cast<const char*>(data), size));
  std::optional<tirn::ContentBlockingConversion> result = set.into_content_blocking();
  if (!result) __builtin_trap();
  for (const tirn::CbRule& rule : result->rules) {
    const tirn::CbTrigger& trigger = rule.trigger;
    if (!rule.is_ascii() || trigger.url_filter.empty()) __builtin_trap();
    if (trigger.if_domain && trigger.unless_domain) __builtin_trap();
    if (trigger.if_domain && trigger.if_domain->empty()) __builtin_trap();
    if (trigger.unless_domain && trigger.unless_domain->empty()) __builtin_trap();
    if (trigger.resource_type && trigger.resource_type->empty()) __builtin_trap();
    for (const auto* list : {&trigger.if_domain, &trigger.unless_domain}) {
      if (!*list) continue;
      for (const std::string& entry : **list) {
        if (entry.size() < 2 || entry[0] != '*' || entry != tirn::ascii_lowercase(entry)) {
          __builtin_trap();
        }
      }
    }
  }
  (void)tirn::content_blocking::to_json_text(result->rules);
  return 0;
}
