/*
 * Sorts parsed cosmetic rules into lookup tables and writes those tables into the engine's flat
 * buffer. A rule goes through add_filter, which sends it to the generic containers, to the per-key
 * containers, or to both when it only excludes domains. Generic selectors stay in memory until
 * serialize, while host-specific texts are written into the buffer at once and only their offsets
 * are kept. Those offsets mean something only in the builder that made them, so every call has to
 * be given the same one.
 */
#include "engine/cosmetic_filter_cache_builder.h"

#include <optional>
#include <utility>

#include "engine/cosmetic_filter_utils.h"
#include "engine/filters/flat.h"
#include "engine/flatbuffers/containers/flat_map.h"
#include "engine/flatbuffers/containers/flat_set.h"

namespace tirn {
namespace {

using Kind = HostnameFilterKind::Kind;

// FlatBuffers takes a zero offset as an absent field, so a key with only `unhide` texts gets one
// vector and three absent fields.
fb::StringsOffset optional_strings(FlatBuilder& builder,
                                   const std::vector<fb::StringOffset>& offsets) {
  if (offsets.empty()) return 0;
  return flat_serialize(builder, offsets);
}

// An absent list adds nothing and repeats are kept, so domains and entities can be joined into one
// key list.
void append_keys(std::vector<std::uint64_t>& keys,
                 const std::optional<std::vector<std::uint64_t>>& list) {
  if (list) keys.insert(keys.end(), list->begin(), list->end());
}

}  // namespace

flatbuffers::Offset<fb::HostnameSpecificRules> FlatSerialize<HostnameRule>::serialize(
    FlatBuilder& builder, const HostnameRule& rule) {
  // FlatBuffers cannot start a vector while a table is open, so the four vectors are finished
  // before the table is created.
  fb::HostnameSpecificRulesArgs args;
  args.unhide = optional_strings(builder, rule.unhide);
  args.uninject_script = optional_strings(builder, rule.uninject_script);
  args.procedural_action = optional_strings(builder, rule.procedural_action);
  args.procedural_action_exception = optional_strings(builder, rule.procedural_action_exception);
  return fb::create(builder, args);
}

HostnameFilterKind HostnameFilterKind::negated() const {
  HostnameFilterKind out = *this;
  switch (kind) {
    case Kind::kHide: out.kind = Kind::kUnhide; break;
    case Kind::kUnhide: out.kind = Kind::kHide; break;
    case Kind::kInjectScript: out.kind = Kind::kUninjectScript; break;
    case Kind::kUninjectScript: out.kind = Kind::kInjectScript; break;
    case Kind::kProceduralOrAction: out.kind = Kind::kProceduralOrActionException; break;
    case Kind::kProceduralOrActionException: out.kind = Kind::kProceduralOrAction; break;
  }
  return out;
}

// ordered_json keeps insertion order, so "selector" comes before "action" and equal rules give
// identical bytes. A rule and its exception can therefore be matched by comparing their texts.
std::string procedural_or_action_json(std::span<const CosmeticFilterOperator> selector,
                                      const std::optional<CosmeticFilterAction>& action) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  for (const CosmeticFilterOperator& step : selector) steps.push_back(step.to_json());
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["selector"] = std::move(steps);
  if (action) value["action"] = action->to_json();
  return to_json_text(value);
}

void CosmeticFilterCacheBuilder::add_filter(const CosmeticFilter& rule, EngineFlatBuilder& builder) {
  if (!rule.has_domain_lists()) {
    add_generic_filter(rule);
    return;
  }
  // For a rule that only excludes host H, the twin makes the selector generic, the first store
  // below gets no keys, and the second files kUnhide under H.
  if (std::optional<CosmeticFilter> twin = rule.hidden_generic_rule()) add_generic_filter(*twin);

  HostnameFilterKind kind;
  const std::optional<std::string_view> plain = rule.plain_css_selector();
  // Scripts are tested first because they too have one plain step and would otherwise be filed as
  // kHide.
  if (rule.is_script_inject()) {
    // The parser always gives a script rule one plain step and no action.
    if (!plain || rule.action) return;
    kind = {Kind::kInjectScript, std::string(*plain), rule.permission};
  } else if (plain && !rule.action) {
    kind = {Kind::kHide, std::string(*plain), {}};
  } else {
    kind = {Kind::kProceduralOrAction, procedural_or_action_json(rule.selector, rule.action), {}};
  }
  // This comes before both stores because the second negates again: an unhide rule listing A and
  // excluding B files kUnhide under A and kHide under B.
  if (rule.is_unhide()) kind = kind.negated();

  std::vector<std::uint64_t> keys;
  append_keys(keys, rule.hostnames);
  append_keys(keys, rule.entities);
  store_hostname_filter(keys, kind, builder);

  keys.clear();
  append_keys(keys, rule.not_hostnames);
  append_keys(keys, rule.not_entities);
  store_hostname_filter(keys, kind.negated(), builder);
}

void CosmeticFilterCacheBuilder::add_generic_filter(const CosmeticFilter& rule) {
  const std::optional<std::string_view> plain = rule.plain_css_selector();
  if (!plain) return;
  const std::string_view selector = *plain;
  if (!selector.empty() && (selector[0] == '.' || selector[0] == '#')) {
    const bool is_class = selector[0] == '.';
    std::optional<std::string> key = cosmetic_filter_utils::key_from_selector(selector);
    if (!key) return;
    // The key equals the selector only when the class or id is the whole selector and has no
    // escapes. ".ad" goes into the simple set as "ad"; ".ad > a" goes into the complex map under
    // "ad"; ".a\:b" has the key ".a:b", so it is complex too, under "a:b", with its escaped text
    // kept.
    const bool simple = *key == selector;
    std::string name = key->substr(1);
    if (simple) {
      (is_class ? simple_class_rules_ : simple_id_rules_).insert(std::move(name));
    } else {
      HashMapBuilder& map = is_class ? complex_class_rules_ : complex_id_rules_;
      map.get_or_insert(std::move(name), {}).emplace_back(selector);
    }
    return;
  }
  // Selectors not led by a class or id end here, such as "div.ad", and so does an empty one.
  misc_generic_selectors_.emplace(selector);
}

void CosmeticFilterCacheBuilder::store_hostname_filter(std::span<const std::uint64_t> keys,
                                                       const HostnameFilterKind& kind,
                                                       EngineFlatBuilder& builder) {
  // Returning before the text is created keeps unreferenced strings out of the buffer; add_filter
  // often passes an empty list, for instance when a rule excludes nothing.
  if (keys.empty()) return;
  // Only an injected script carries its permission digits. An exception is stored as bare text, so
  // it does not depend on the permission of the list it came from.
  const fb::StringOffset text =
      kind.kind == Kind::kInjectScript
          ? builder.create_string(
                cosmetic_filter_utils::encode_script_with_permission(kind.text, kind.permission))
          : builder.create_string(kind.text);
  for (const std::uint64_t key : keys) {
    switch (kind.kind) {
      case Kind::kHide:
        hostname_hide_.insert(key, text);
        break;
      case Kind::kInjectScript:
        hostname_inject_script_.insert(key, text);
        break;
      case Kind::kUnhide:
        // The record of a key is created on first use and shared by the four kinds kept in it; a
        // key with only hides or scripts gets none.
        specific_rules_[key].unhide.push_back(text);
        break;
      case Kind::kUninjectScript:
        specific_rules_[key].uninject_script.push_back(text);
        break;
      case Kind::kProceduralOrAction:
        specific_rules_[key].procedural_action.push_back(text);
        break;
      case Kind::kProceduralOrActionException:
        specific_rules_[key].procedural_action_exception.push_back(text);
        break;
    }
  }
}

flatbuffers::Offset<fb::CosmeticFilters> CosmeticFilterCacheBuilder::serialize(
    EngineFlatBuilder& builder) && {
  fb::CosmeticFiltersArgs args;
  // Every container is written before the table that refers to it. Each index and its values come
  // from the same finish call and must stay paired, since one is read through the other.
  const HashMapOffsets complex_class = finish_hash_map(std::move(complex_class_rules_), builder);
  const HashMapOffsets complex_id = finish_hash_map(std::move(complex_id_rules_), builder);
  const auto hide = std::move(hostname_hide_).finish(builder);
  const auto inject = std::move(hostname_inject_script_).finish(builder);
  const auto specific = FlatMapBuilder::finish(std::move(specific_rules_), builder);
  args.simple_class_rules = flat_serialize(builder, simple_class_rules_);
  args.simple_id_rules = flat_serialize(builder, simple_id_rules_);
  args.misc_generic_selectors = flat_serialize(builder, misc_generic_selectors_);
  args.complex_class_rules_index = complex_class.keys;
  args.complex_class_rules_values = complex_class.values;
  args.complex_id_rules_index = complex_id.keys;
  args.complex_id_rules_values = complex_id.values;
  args.hostname_hide_index = hide.index;
  args.hostname_hide_values = hide.values;
  args.hostname_inject_script_index = inject.index;
  args.hostname_inject_script_values = inject.values;
  args.hostname_index = specific.index;
  args.hostname_values = specific.values;
  // These three sets were passed without being moved, unlike the other containers, so they are
  // emptied by hand to leave the builder consumed.
  simple_class_rules_ = {};
  simple_id_rules_ = {};
  misc_generic_selectors_ = {};
  return fb::create(builder, args);
}

}  // namespace tirn
