// The per-list options that travel with a filter list into the parsers.
//
// These are plain one-byte values, copied freely. The all-zero ParseOptions
// (standard syntax, every rule kind, no permissions) is what the core uses.
// Kept apart from engine/lists.h so the rule parsers can take the options
// without depending on the list code that calls them.
#pragma once

#include <cstdint>

namespace tirn {

// How the lines of a list are written.
enum class FilterFormat : std::uint8_t {
  kStandard = 0,  // the ad-block rule syntax
  kHosts = 1,     // hosts-file lines: an optional address and one host
};

// Which kinds of rule a list contributes; the other kind is skipped.
enum class RuleTypes : std::uint8_t {
  kAll = 0,
  kNetworkOnly = 1,
  kCosmeticOnly = 2,
};

// An 8-bit set of permission bits. A list carries one; every cosmetic rule
// keeps its list's mask, and a resource with permission bits can only be used
// by a rule holding all of them. 0 means no permissions.
struct PermissionMask {
  std::uint8_t bits = 0;

  constexpr bool is_empty() const { return bits == 0; }
  // True when every bit of `required` is held here.
  constexpr bool is_injection_trusted(PermissionMask required) const {
    return (bits & required.bits) == required.bits;
  }
  friend constexpr bool operator==(PermissionMask, PermissionMask) = default;
};

struct ParseOptions {
  FilterFormat format = FilterFormat::kStandard;
  RuleTypes rule_types = RuleTypes::kAll;
  PermissionMask permissions;

  friend constexpr bool operator==(const ParseOptions&, const ParseOptions&) = default;
};

}  // namespace tirn
