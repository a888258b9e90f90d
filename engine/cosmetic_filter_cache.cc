#include "engine/cosmetic_filter_cache.h"

#include <cstdlib>
#include <utility>

#include "engine/cosmetic_filter_utils.h"
#include "engine/filters/cosmetic.h"
#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_map.h"
#include "engine/flatbuffers/containers/flat_multimap.h"
#include "engine/utils/public_suffix.h"
#include "engine/utils/seahash.h"

namespace tirn {
namespace {

std::string_view view(const flatbuffers::String* text) {
  if (text == nullptr) return {};
  return {text->data(), text->size()};
}

template <typename F>
void for_each_text(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* texts,
                   F&& f) {
  if (texts == nullptr) return;
  for (const flatbuffers::String* text : *texts) f(view(text));
}

}  // namespace

std::vector<std::uint64_t> cosmetic_host_keys(std::string_view host) {
  std::vector<std::uint64_t> keys;
  // Where the registrable domain (or, without one, the public suffix)
  // starts; hosts the list cannot place count from their first byte.
  const std::size_t start = host.empty() ? 0 : split_registrable_domain(host).domain_start;

  const std::size_t dot = host.find('.', start);
  if (dot != std::string_view::npos) {
    keys = get_hashes_from_labels(host.substr(0, dot), dot, dot);
    keys.push_back(seahash(host.substr(dot + 1)));
  }
  const std::vector<std::uint64_t> host_keys = get_hashes_from_labels(host, host.size(), start);
  keys.insert(keys.end(), host_keys.begin(), host_keys.end());
  return keys;
}

CosmeticFilterCache::CosmeticFilterCache(std::shared_ptr<const FilterDataContext> context)
    : context_(std::move(context)) {
  if (context_ == nullptr) std::abort();
}

UrlSpecificResources CosmeticFilterCache::hostname_cosmetic_resources(
    const ResourceStorage& resources, std::string_view host, bool generichide) const {
  const fb::CosmeticFilters* tables = context_->root()->cosmetic_filters();
  const FlatMultiMapView<std::uint64_t, flatbuffers::String> hide_map(
      tables->hostname_hide_index(), tables->hostname_hide_values());
  const FlatMultiMapView<std::uint64_t, flatbuffers::String> script_map(
      tables->hostname_inject_script_index(), tables->hostname_inject_script_values());
  const FlatMapView<fb::HostnameSpecificRules> specific(tables->hostname_index(),
                                                        tables->hostname_values());

  const std::vector<std::uint64_t> keys = cosmetic_host_keys(host);

  UrlSpecificResources answer;
  std::unordered_set<std::string> hide;
  ScriptletPermissions scripts;

  for (const std::uint64_t key : keys) {
    for (const flatbuffers::String* selector : hide_map.get(key)) hide.emplace(view(selector));
    for (const flatbuffers::String* stored : script_map.get(key)) {
      const auto [permission, script] = cosmetic_filter_utils::decode_script_with_permission(view(stored));
      auto [it, inserted] = scripts.try_emplace(std::string(script), permission);
      if (!inserted) it->second.bits |= permission.bits;
    }
    if (const fb::HostnameSpecificRules* rules = specific.get(key)) {
      for_each_text(rules->procedural_action(),
                    [&](std::string_view text) { answer.procedural_actions.emplace(text); });
    }
  }

  bool scripts_cleared = false;
  for (const std::uint64_t key : keys) {
    const fb::HostnameSpecificRules* rules = specific.get(key);
    if (rules == nullptr) continue;
    for_each_text(rules->unhide(), [&](std::string_view selector) {
      std::string text(selector);
      hide.erase(text);
      answer.exceptions.insert(std::move(text));
    });
    for_each_text(rules->procedural_action_exception(), [&](std::string_view text) {
      answer.procedural_actions.erase(std::string(text));
    });
    for_each_text(rules->uninject_script(), [&](std::string_view script) {
      if (scripts_cleared) return;
      if (script.empty()) {
        scripts.clear();
        scripts_cleared = true;
        return;
      }
      scripts.erase(std::string(script));
    });
  }

  if (!generichide) {
    for_each_text(tables->misc_generic_selectors(), [&](std::string_view selector) {
      std::string text(selector);
      if (!answer.exceptions.contains(text)) hide.insert(std::move(text));
    });
  }
  answer.hide_selectors = std::move(hide);
  answer.injected_script = resources.get_scriptlet_resources(scripts);
  answer.generichide = generichide;
  return answer;
}

}  // namespace tirn
