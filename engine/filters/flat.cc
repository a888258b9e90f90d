/*
 * Writes the engine's tables into a flat buffer, with one create overload per table type. Besides
 * plain values, the args carry offsets of strings, vectors and tables that are already finished,
 * because FlatBuffers does not allow one object to be started inside another. An overload for a
 * table with mandatory fields passes them through builder.require and gives up with a null offset
 * when one is absent. Otherwise it hands create_table the field count and a lambda that calls the
 * generated Create function on the raw builder. Callers therefore work from the leaf tables up to
 * Engine.
 */
#include "engine/filters/flat.h"

namespace tirn::fb {

namespace {

// The number of fields of each table, bounding what it can add to the buffer.
constexpr std::size_t kNetworkFilterSlots = 13;
constexpr std::size_t kNetworkFilterListSlots = 6;
constexpr std::size_t kStringVectorSlots = 1;
constexpr std::size_t kHostnameSpecificRulesSlots = 4;
constexpr std::size_t kCosmeticFiltersSlots = 13;
constexpr std::size_t kSourceInfoSlots = 6;
constexpr std::size_t kEngineSlots = 5;

}  // namespace

// No field goes through require, so a rule without domains, host name or tag is still written.
// FlatBuffers leaves a null offset out of the table, and by default also a scalar equal to its
// schema default, so a reader sees such a field as absent or as the default.
flatbuffers::Offset<NetworkFilter> create(FlatBuilder& builder, const NetworkFilterArgs& a) {
  return builder.create_table(kNetworkFilterSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    // Arguments are positional and must keep the order of the schema's fields. Several neighbours
    // are offsets to similar data, so a swap could compile and store a list under the wrong field.
    return CreateNetworkFilter(raw, a.mask, a.opt_domains, a.opt_not_domains, a.opt_to_domains,
                               a.opt_not_to_domains, a.pattern, a.patterns, a.modifier_option,
                               a.hostname, a.tag, a.raw_line, a.source_index, a.line_index);
  });
}

flatbuffers::Offset<NetworkFilterList> create(FlatBuilder& builder, const NetworkFilterListArgs& a) {
  // The first missing field is recorded; the table is then not written.
  const bool complete = builder.require(a.filter_map_index, "filter_map_index") &&
                        builder.require(a.filter_map_values, "filter_map_values") &&
                        builder.require(a.opt_domains_map_index, "opt_domains_map_index") &&
                        builder.require(a.opt_domains_map_values, "opt_domains_map_values") &&
                        builder.require(a.opt_to_domains_map_index, "opt_to_domains_map_index") &&
                        builder.require(a.opt_to_domains_map_values, "opt_to_domains_map_values");
  // 0 is the null offset in FlatBuffers. Returning before create_table keeps an incomplete table
  // out of the buffer.
  if (!complete) return 0;
  return builder.create_table(kNetworkFilterListSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    return CreateNetworkFilterList(raw, a.filter_map_index, a.filter_map_values,
                                   a.opt_domains_map_index, a.opt_domains_map_values,
                                   a.opt_to_domains_map_index, a.opt_to_domains_map_values);
  });
}

flatbuffers::Offset<StringVector> create(FlatBuilder& builder, const StringVectorArgs& a) {
  // A vector of no strings still has an offset of its own, so an empty list is written while a
  // missing one is refused.
  if (!builder.require(a.data, "data")) return 0;
  return builder.create_table(kStringVectorSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    return CreateStringVector(raw, a.data);
  });
}

flatbuffers::Offset<HostnameSpecificRules> create(FlatBuilder& builder,
                                                  const HostnameSpecificRulesArgs& a) {
  // None of the four lists is required: a host with only unhide entries leaves the other three
  // offsets null.
  return builder.create_table(kHostnameSpecificRulesSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    return CreateHostnameSpecificRules(raw, a.unhide, a.uninject_script, a.procedural_action,
                                       a.procedural_action_exception);
  });
}

flatbuffers::Offset<CosmeticFilters> create(FlatBuilder& builder, const CosmeticFiltersArgs& a) {
  // The && chain stops at the first failure, so args lacking both simple_id_rules and
  // hostname_values record only simple_id_rules. Both halves of an _index and _values pair are
  // checked, because neither is of use without the other.
  const bool complete =
      builder.require(a.simple_class_rules, "simple_class_rules") &&
      builder.require(a.simple_id_rules, "simple_id_rules") &&
      builder.require(a.misc_generic_selectors, "misc_generic_selectors") &&
      builder.require(a.complex_class_rules_index, "complex_class_rules_index") &&
      builder.require(a.complex_class_rules_values, "complex_class_rules_values") &&
      builder.require(a.complex_id_rules_index, "complex_id_rules_index") &&
      builder.require(a.complex_id_rules_values, "complex_id_rules_values") &&
      builder.require(a.hostname_hide_index, "hostname_hide_index") &&
      builder.require(a.hostname_hide_values, "hostname_hide_values") &&
      builder.require(a.hostname_inject_script_index, "hostname_inject_script_index") &&
      builder.require(a.hostname_inject_script_values, "hostname_inject_script_values") &&
      builder.require(a.hostname_index, "hostname_index") &&
      builder.require(a.hostname_values, "hostname_values");
  if (!complete) return 0;
  return builder.create_table(kCosmeticFiltersSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    return CreateCosmeticFilters(
        raw, a.simple_class_rules, a.simple_id_rules, a.misc_generic_selectors,
        a.complex_class_rules_index, a.complex_class_rules_values, a.complex_id_rules_index,
        a.complex_id_rules_values, a.hostname_hide_index, a.hostname_hide_values,
        a.hostname_inject_script_index, a.hostname_inject_script_values, a.hostname_index,
        a.hostname_values);
  });
}

flatbuffers::Offset<SourceInfo> create(FlatBuilder& builder, const SourceInfoArgs& a) {
  return builder.create_table(kSourceInfoSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    return CreateSourceInfo(raw, a.title, a.homepage, a.network_filter_count,
                            a.cosmetic_filter_count, a.unsupported_count, a.unsupported_lines);
  });
}

flatbuffers::Offset<Engine> create(FlatBuilder& builder, const EngineArgs& a) {
  // debug is not checked, because false is a valid value for it; the other four fields must be
  // present.
  const bool complete = builder.require(a.network_rules, "network_rules") &&
                        builder.require(a.unique_domains_hashes, "unique_domains_hashes") &&
                        builder.require(a.cosmetic_filters, "cosmetic_filters") &&
                        builder.require(a.source_info, "source_info");
  if (!complete) return 0;
  return builder.create_table(kEngineSlots, [&](flatbuffers::FlatBufferBuilder& raw) {
    return CreateEngine(raw, a.network_rules, a.unique_domains_hashes, a.cosmetic_filters, a.debug,
                        a.source_info);
  });
}

}  // namespace tirn::fb
