// Any bytes as a page address and a filter list: the first line is the
// address, the rest the list. The engine is built from the list (cosmetic
// and network rules alike), then the page is queried through the engine
// and, with the address bytes taken as a host, through the cosmetic cache
// directly, with generic hiding on and off. Nothing may crash or read out
// of bounds, and every answer must keep its invariants.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/cosmetic_filter_utils.h"
#include "engine/engine.h"

namespace {

// A store with one template scriptlet and one that needs a permission, so
// that script rules of the list can resolve.
const tirn::ResourceStorage& scriptlets() {
  static const tirn::ResourceStorage storage = [] {
    tirn::InMemoryResourceStorage::ResourceMap map;
    map.emplace("set.js", tirn::ResourceImpl{"set.js", tirn::MimeType::kApplicationJavascript,
                                             std::string("set('{{1}}', '{{2}}');"), {}, {}});
    map.emplace("trusted.js", tirn::ResourceImpl{"trusted.js", tirn::MimeType::kApplicationJavascript,
                                                 std::string("trusted('{{1}}');"), {}, tirn::PermissionMask{0x03}});
    return tirn::ResourceStorage(std::make_unique<tirn::InMemoryResourceStorage>(
        std::move(map), tirn::InMemoryResourceStorage::AliasMap{}));
  }();
  return storage;
}

void check_answer(const tirn::UrlSpecificResources& answer, bool generichide) {
  if (answer.generichide != generichide) __builtin_trap();
  // An excepted selector is never hidden.
  for (const std::string& selector : answer.exceptions) {
    if (answer.hide_selectors.contains(selector)) __builtin_trap();
  }
}

void check_generic_subset(const tirn::UrlSpecificResources& with_generic,
                          const tirn::UrlSpecificResources& without_generic) {
  for (const std::string& selector : without_generic.hide_selectors) {
    if (!with_generic.hide_selectors.contains(selector)) __builtin_trap();
  }
  if (with_generic.procedural_actions != without_generic.procedural_actions) __builtin_trap();
  if (with_generic.injected_script != without_generic.injected_script) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view address = input.substr(0, newline);
  const std::string_view list = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  tirn::FilterSet set(size % 2 == 1);
  const tirn::PermissionMask permission{size > 0 ? data[size - 1] : std::uint8_t{0}};
  set.add_filter_list(std::string(list), {tirn::FilterFormat::kStandard, tirn::RuleTypes::kAll, permission});
  auto built = tirn::Engine::new_with_filter_set_internal(std::move(set), size % 3 != 0);
  if (!built) __builtin_trap();  // far below the buffer's size limit
  const tirn::Engine& engine = *built;

  const tirn::UrlSpecificResources page = engine.url_cosmetic_resources(address);
  check_answer(page, page.generichide);

  const tirn::CosmeticFilterCache& cache = engine.cosmetic_cache();
  const tirn::UrlSpecificResources with_generic = cache.hostname_cosmetic_resources(scriptlets(), address, false);
  const tirn::UrlSpecificResources without_generic = cache.hostname_cosmetic_resources(scriptlets(), address, true);
  check_answer(with_generic, false);
  check_answer(without_generic, true);
  check_generic_subset(with_generic, without_generic);

  (void)tirn::cosmetic_filter_utils::key_from_selector(address);
  const std::string stored = tirn::cosmetic_filter_utils::encode_script_with_permission(address, permission);
  const auto [decoded_permission, script] = tirn::cosmetic_filter_utils::decode_script_with_permission(stored);
  if (decoded_permission != permission || script != address) __builtin_trap();
  return 0;
}
