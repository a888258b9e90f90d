/*
 * Answers which hiding selectors, procedural rules and scripts apply to a host, out of prebuilt
 * flatbuffer tables keyed by hash. A host is first turned into a list of label hashes; one
 * gathering step looks these up and collects the rules of all keys before it turns to their
 * exceptions. Two queries sit on top of it: one returns owned strings in sets, the other fills a
 * reusable result with sorted views and leaves the generic selectors out. The views point into the
 * buffer behind the shared context, so the context must outlive them.
 */
#include "engine/cosmetic_filter_cache.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <span>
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

namespace {

// Appends the hashes of host[p, end) for each label start p at or before
// `start` (at most `end`), the shortest first: the label suffixes of
// host[0, end) from the one that starts at `start`.
void append_label_hashes(std::string_view host, std::size_t end, std::size_t start,
                         std::vector<std::uint64_t>& keys) {
  // For a.b.example.com with start at 4 and end at the full length, the loop adds example.com and
  // b.example.com, then finds no further dot, and the last line adds the whole host. An empty
  // range adds nothing.
  end = std::min(end, host.size());
  if (end == 0) return;
  std::size_t position = std::min(start, end);
  while (position != 0) {
    const std::size_t dot = host.rfind('.', position - 1);
    if (dot == std::string_view::npos) break;
    keys.push_back(seahash(host.substr(dot + 1, end - dot - 1)));
    position = dot;
  }
  keys.push_back(seahash(host.substr(0, end)));
}

}  // namespace

// For shop.example.com, whose registrable domain starts at 5, the keys are the hashes of example,
// shop.example, com, example.com and shop.example.com, in that order. A host without a dot gets
// the hash of its full name only, and an empty host gets no key.
void cosmetic_host_keys(std::string_view host, std::vector<std::uint64_t>& keys) {
  keys.clear();
  // Where the registrable domain (or, without one, the public suffix)
  // starts; hosts the list cannot place count from their first byte.
  const std::size_t start = host.empty() ? 0 : split_registrable_domain(host).domain_start;

  const std::size_t dot = host.find('.', start);
  if (dot != std::string_view::npos) {
    append_label_hashes(host.substr(0, dot), dot, dot, keys);
    keys.push_back(seahash(host.substr(dot + 1)));
  }
  append_label_hashes(host, host.size(), start, keys);
}

CosmeticFilterCache::CosmeticFilterCache(std::shared_ptr<const FilterDataContext> context)
    : context_(std::move(context)) {
  if (context_ == nullptr) std::abort();
  const fb::CosmeticFilters* tables = context_->root()->cosmetic_filters();
  for_each_text(tables->misc_generic_selectors(),
                [&](std::string_view selector) { generic_selectors_.push_back(selector); });
  // The builder stores them sorted and unique already; a buffer written
  // otherwise is put in order here, once, rather than on every query.
  if (std::adjacent_find(generic_selectors_.begin(), generic_selectors_.end(),
                         std::greater_equal<>()) != generic_selectors_.end()) {
    // Reached when some neighbouring pair is not strictly ascending, so both disorder (a, c, b)
    // and repeats (a, a) lead here. The sort must come first, because unique removes only
    // neighbouring equals.
    std::sort(generic_selectors_.begin(), generic_selectors_.end());
    generic_selectors_.erase(std::unique(generic_selectors_.begin(), generic_selectors_.end()),
                             generic_selectors_.end());
  }
}

// Appends to hides and exceptions without sorting, filtering or removing repeats; that is left to
// the callers. Scripts and procedural rules, in contrast, come back with their exceptions already
// applied. A null procedural skips the procedural rules altogether.
void CosmeticFilterCache::gather_host_rules(std::string_view host,
                                            std::vector<std::uint64_t>& keys,
                                            std::vector<std::string_view>& hides,
                                            std::vector<std::string_view>& exceptions,
                                            ScriptletPermissions& scripts,
                                            std::unordered_set<std::string>* procedural) const {
  const fb::CosmeticFilters* tables = context_->root()->cosmetic_filters();
  const FlatMultiMapView<std::uint64_t, flatbuffers::String> hide_map(
      tables->hostname_hide_index(), tables->hostname_hide_values());
  const FlatMultiMapView<std::uint64_t, flatbuffers::String> script_map(
      tables->hostname_inject_script_index(), tables->hostname_inject_script_values());
  const FlatMapView<fb::HostnameSpecificRules> specific(tables->hostname_index(),
                                                        tables->hostname_values());

  cosmetic_host_keys(host, keys);
  // Each pass takes the keys a batch at a time and finds the batch's places
  // in a table in one go (see flat_lower_bounds).
  static constexpr std::size_t kBatch = 8;
  std::array<std::size_t, kBatch> hide_at;
  std::array<std::size_t, kBatch> script_at;
  std::array<std::size_t, kBatch> rules_at;
  const auto batch_of = [&keys](std::size_t from) {
    return std::span<const std::uint64_t>(keys).subspan(from, std::min(kBatch, keys.size() - from));
  };
  // With procedural rules, each key's specific rules are looked up once for
  // both passes; without, only the second pass needs them.
  std::vector<const fb::HostnameSpecificRules*> rules_of_key;
  if (procedural != nullptr) rules_of_key.assign(keys.size(), nullptr);

  for (std::size_t from = 0; from < keys.size(); from += kBatch) {
    const std::span<const std::uint64_t> batch = batch_of(from);
    flat_lower_bounds(hide_map.keys(), batch, std::span(hide_at));
    flat_lower_bounds(script_map.keys(), batch, std::span(script_at));
    if (procedural != nullptr) flat_lower_bounds(specific.keys(), batch, std::span(rules_at));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const std::uint64_t key = batch[i];
      for (const flatbuffers::String* selector : hide_map.get_from(key, hide_at[i])) {
        hides.push_back(view(selector));
      }
      for (const flatbuffers::String* stored : script_map.get_from(key, script_at[i])) {
        const auto [permission, script] = cosmetic_filter_utils::decode_script_with_permission(view(stored));
        auto [it, inserted] = scripts.try_emplace(std::string(script), permission);
        // A script named by several rules is kept once with the union of their permissions, so
        // bits 1 and 2 become 3.
        if (!inserted) it->second.bits |= permission.bits;
      }
      if (procedural == nullptr) continue;
      const fb::HostnameSpecificRules* rules = specific.get_from(key, rules_at[i]);
      // rules_at is overwritten by the next batch, so the result is kept under the key's overall
      // index: from 8 and i 2 give slot 10.
      rules_of_key[from + i] = rules;
      if (rules != nullptr) {
        for_each_text(rules->procedural_action(), [&](std::string_view text) { procedural->emplace(text); });
      }
    }
  }

  // A second pass over all keys is needed because an exception under one key also cancels rules
  // found under another; in a single pass, a rule added after its exception would survive.
  bool scripts_cleared = false;
  for (std::size_t from = 0; from < keys.size(); from += kBatch) {
    const std::span<const std::uint64_t> batch = batch_of(from);
    if (procedural == nullptr) flat_lower_bounds(specific.keys(), batch, std::span(rules_at));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const fb::HostnameSpecificRules* rules =
          procedural != nullptr ? rules_of_key[from + i] : specific.get_from(batch[i], rules_at[i]);
      if (rules == nullptr) continue;
      for_each_text(rules->unhide(), [&](std::string_view selector) { exceptions.push_back(selector); });
      if (procedural != nullptr) {
        for_each_text(rules->procedural_action_exception(),
                      [&](std::string_view text) { procedural->erase(std::string(text)); });
      }
      for_each_text(rules->uninject_script(), [&](std::string_view script) {
        if (scripts_cleared) return;
        // An empty entry removes every script. Nothing adds scripts in this pass, so once the map
        // is cleared the remaining entries have nothing to do.
        if (script.empty()) {
          scripts.clear();
          scripts_cleared = true;
          return;
        }
        scripts.erase(std::string(script));
      });
    }
  }
}

// The selector and procedural sets own copies of their texts. The exceptions must be complete
// before the generic selectors are added, since those are checked against them one by one; with
// generichide set the generic selectors are left out.
UrlSpecificResources CosmeticFilterCache::hostname_cosmetic_resources(
    const ResourceStorage& resources, std::string_view host, bool generichide) const {
  std::vector<std::uint64_t> keys;
  std::vector<std::string_view> hides;
  std::vector<std::string_view> exceptions;
  ScriptletPermissions scripts;
  UrlSpecificResources answer;
  gather_host_rules(host, keys, hides, exceptions, scripts, &answer.procedural_actions);

  for (const std::string_view selector : hides) answer.hide_selectors.emplace(selector);
  for (const std::string_view selector : exceptions) {
    std::string text(selector);
    answer.hide_selectors.erase(text);
    answer.exceptions.insert(std::move(text));
  }
  if (!generichide) {
    for (const std::string_view selector : generic_selectors_) {
      std::string text(selector);
      if (!answer.exceptions.contains(text)) answer.hide_selectors.insert(std::move(text));
    }
  }
  answer.injected_script = resources.get_scriptlet_resources(scripts);
  answer.generichide = generichide;
  return answer;
}

// Clears out first, so the same object can be passed for one host after another. Its selectors are
// views and not copies, and the generic selectors are not added here: generichide is only passed
// on.
void CosmeticFilterCache::hostname_hide_selectors(const ResourceStorage& resources,
                                                  std::string_view host, bool generichide,
                                                  PageHideSelectors& out) const {
  out.clear();
  ScriptletPermissions scripts;
  gather_host_rules(host, out.host_keys, out.specific, out.exceptions, scripts, nullptr);

  // In SelectorLess order, each text once. Each text's first eight bytes
  // are read once, beside it, so most comparisons touch no text at all.
  const auto sort_unique = [&keyed = out.keyed](std::vector<std::string_view>& texts) {
    keyed.clear();
    for (const std::string_view text : texts) keyed.emplace_back(cosmetic_filter_utils::leading_bytes(text), text);
    std::sort(keyed.begin(), keyed.end());
    texts.clear();
    for (const auto& [key, text] : keyed) {
      // Equal texts have equal leading bytes, so the sort puts repeats side by side and comparing
      // with the last one kept is enough.
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
  };
  sort_unique(out.specific);
  sort_unique(out.exceptions);
  if (!out.exceptions.empty() && !out.specific.empty()) {
    // Both sorted: one walk drops the excepted hides, in place.
    std::size_t kept = 0;
    // With hides a, b, d and exceptions b, c, the walk keeps a, drops b, and keeps d after moving
    // past c. This relies on the sort above giving the same order as operator< on the texts.
    auto exception = out.exceptions.begin();
    for (const std::string_view selector : out.specific) {
      while (exception != out.exceptions.end() && *exception < selector) ++exception;
      if (exception != out.exceptions.end() && *exception == selector) continue;
      // kept never runs ahead of the element being read, so no unread selector is overwritten.
      out.specific[kept++] = selector;
    }
    out.specific.resize(kept);
  }
  // No script rule, no script (and nothing to assemble).
  if (!scripts.empty()) out.injected_script = resources.get_scriptlet_resources(scripts);
  out.generichide = generichide;
}

}  // namespace tirn
