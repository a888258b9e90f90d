// The network list optimizer: merges plain rules that no token can index
// (which every request of a list would otherwise test one by one under key
// 0) into one rule per option combination, whose patterns the matcher tests
// as one compiled set.
//
// The output depends only on the input rules and their order: groups are
// kept in key order and the result is sorted by line hash (stable), so no
// hash-map iteration order reaches the flat buffer.
#pragma once

#include <string>
#include <vector>

#include "engine/filters/network.h"

namespace tirn::optimizer {

// One way of merging rules.
class Optimization {
 public:
  virtual ~Optimization() = default;
  // Whether the optimisation takes `filter` at all.
  virtual bool select(const NetworkFilter& filter) const = 0;
  // Rules with equal keys may be merged.
  virtual std::string group_by_criteria(const NetworkFilter& filter) const = 0;
  // One rule for a group of two or more.
  // REQUIRES: group.size() >= 2, all with the same group key.
  virtual NetworkFilter fusion(const std::vector<NetworkFilter>& group) const = 0;
};

// Merges rules without domain lists, host anchor, redirect or csp that share
// their mask (and tag) into one rule whose pattern list is the union of the
// members' patterns.
class SimplePatternGroup final : public Optimization {
 public:
  bool select(const NetworkFilter& filter) const override;
  // The mask in base 2, ":", whether the rule is a complete regular
  // expression, and ":" with the tag for tagged rules (a fused rule carries
  // one tag, so rules of different tags must stay apart).
  std::string group_by_criteria(const NetworkFilter& filter) const override;
  // A copy of the first member with every member's patterns (none when one
  // member has none: that member matches any address, so the union does),
  // the regular-expression bits of any member, and the members' raw lines
  // joined with " <+> ".
  NetworkFilter fusion(const std::vector<NetworkFilter>& group) const override;
};

// Runs SimplePatternGroup over `rules`: the merged rules, then the rest,
// sorted by line hash with a stable sort.
std::vector<NetworkFilter> optimize(std::vector<NetworkFilter> rules);

// One optimisation over `rules`, as above.
std::vector<NetworkFilter> apply_optimisation(const Optimization& optimization,
                                              std::vector<NetworkFilter> rules);

}  // namespace tirn::optimizer
