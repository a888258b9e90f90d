// CosmeticFilterCacheBuilder: sorts the cosmetic rules of an engine into
// buckets while the engine is assembled, and writes them as the cosmetic
// tables (fb::CosmeticFilters) of the engine's flat buffer.
//
// Generic rules (no domain) are filed by their selector: one class or one id
// in the simple sets, a selector led by a class or id under that name in the
// complex maps, anything else in the misc set. Host-specific rules are filed
// under the 64-bit SeaHash of every domain and entity they name (plain
// domains and entities share one key space); a rule's text is written into
// the buffer once and its one offset filed under every key.
//
// Call order: construct; add_filter for every cosmetic rule, in list order
// and line order, with the engine's builder; serialize() once, with the same
// builder, which consumes this builder. Single-threaded; lives for one
// engine construction. Rules that cannot be filed are dropped silently.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/filters/cosmetic.h"
#include "engine/filters/fb_builder.h"
#include "engine/flatbuffers/containers/flat_multimap.h"
#include "engine/flatbuffers/containers/hash_index.h"
#include "engine/parse_options.h"

namespace tirn {

namespace fb {
struct CosmeticFilters;
struct HostnameSpecificRules;
}  // namespace fb

// The exception and procedural records of one domain key, as string offsets
// already written into the buffer. Written as one fb::HostnameSpecificRules
// table, leaving out empty lists.
struct HostnameRule {
  std::vector<flatbuffers::Offset<flatbuffers::String>> unhide;
  std::vector<flatbuffers::Offset<flatbuffers::String>> uninject_script;  // script text alone
  std::vector<flatbuffers::Offset<flatbuffers::String>> procedural_action;
  std::vector<flatbuffers::Offset<flatbuffers::String>> procedural_action_exception;
};

template <>
struct FlatSerialize<HostnameRule> {
  static flatbuffers::Offset<fb::HostnameSpecificRules> serialize(FlatBuilder& builder,
                                                                  const HostnameRule& rule);
};

// What a host-specific rule files under each of its keys.
struct HostnameFilterKind {
  enum class Kind : std::uint8_t {
    kHide,                         // selector text
    kUnhide,                       // selector text
    kInjectScript,                 // script text, with `permission`
    kUninjectScript,               // script text, with `permission`
    kProceduralOrAction,           // JSON text of a ProceduralOrActionFilter
    kProceduralOrActionException,  // the same JSON text
  };

  Kind kind = Kind::kHide;
  std::string text;
  PermissionMask permission;  // scripts only

  // Hide <-> Unhide, InjectScript <-> UninjectScript, ProceduralOrAction <->
  // ProceduralOrActionException; the text and permission are kept.
  HostnameFilterKind negated() const;
};

// The JSON text of a procedural or action rule: {"selector":[steps...]}
// followed by "action" only when there is one, e.g.
// {"selector":[{"type":"css-selector","arg":"S"}],"action":{"type":"style","arg":"D"}}.
std::string procedural_or_action_json(std::span<const CosmeticFilterOperator> selector,
                                      const std::optional<CosmeticFilterAction>& action);

class CosmeticFilterCacheBuilder {
 public:
  CosmeticFilterCacheBuilder() = default;
  CosmeticFilterCacheBuilder(CosmeticFilterCacheBuilder&&) = default;
  CosmeticFilterCacheBuilder& operator=(CosmeticFilterCacheBuilder&&) = default;

  // Files one rule: a rule naming no domain at all is generic; a rule that
  // only excludes domains also gets a generic twin (hidden_generic_rule);
  // its kind is filed under every listed domain and entity, and the negated
  // kind under every excluded one.
  void add_filter(const CosmeticFilter& rule, EngineFlatBuilder& builder);

  // Files a generic rule by its selector. Rules whose selector is not one
  // plain css-selector step, and class or id selectors without a key, are
  // dropped. The rule's mask and action are not looked at.
  void add_generic_filter(const CosmeticFilter& rule);

  // Writes the kind's text once (the encoded script for kInjectScript) and
  // files that offset under every key; nothing happens without a key.
  void store_hostname_filter(std::span<const std::uint64_t> keys, const HostnameFilterKind& kind,
                             EngineFlatBuilder& builder);

  // Writes the thirteen cosmetic tables and consumes the builder.
  flatbuffers::Offset<fb::CosmeticFilters> serialize(EngineFlatBuilder& builder) &&;

 private:
  using StringMultiMap = FlatMultiMapBuilder<std::uint64_t, flatbuffers::Offset<flatbuffers::String>>;

  HashSetBuilder simple_class_rules_;
  HashSetBuilder simple_id_rules_;
  HashMapBuilder complex_class_rules_;
  HashMapBuilder complex_id_rules_;
  StringMultiMap hostname_hide_;
  StringMultiMap hostname_inject_script_;
  std::unordered_set<std::string> misc_generic_selectors_;
  std::unordered_map<std::uint64_t, HostnameRule, PreHashedHasher> specific_rules_;
};

}  // namespace tirn
