/*
 * Splits a rule list into mergeable and other rules, then rebuilds it with fewer entries. A rule
 * that passes select is moved into a map under its group key, and the rest wait in a side list.
 * Groups of two or more become one rule through fusion, while a group of one rejoins the side list
 * unchanged. Rules are moved all the way through, so the vector passed in is consumed.
 */
#include "engine/filters/optimizer.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tirn::optimizer {

namespace {

using Mask = NetworkFilterMask;
using Features = NetworkFilterFeaturesMask;

// Groups in key order: the order in which groups are visited never depends
// on hashing.
using Groups = std::map<std::string, std::vector<NetworkFilter>>;

void insert_dup(Groups& groups, std::string key, NetworkFilter filter) {
  groups[std::move(key)].push_back(std::move(filter));
}

}  // namespace

// The fused rule is a clone of the first member, so a domain list, host part, redirect or csp held
// by one member would be imposed on all or lost.
bool SimplePatternGroup::select(const NetworkFilter& filter) const {
  return !filter.opt_domains && !filter.opt_not_domains && !filter.opt_to_domains &&
         !filter.opt_not_to_domains && !filter.mask.contains(Mask::kIsHostnameAnchor) &&
         !filter.features.intersects(Features::kCsp | Features::kHasRedirect);
}

// Mask bits 101 with tag x on a rule that is no complete regex give "101:false:x"; without a tag
// the key ends at "false".
std::string SimplePatternGroup::group_by_criteria(const NetworkFilter& filter) const {
  std::string key = filter.mask.to_string();
  key += filter.is_complete_regex() ? ":true" : ":false";
  if (filter.tag) {
    key += ':';
    key += filter.tag->view();
  }
  return key;
}

NetworkFilter SimplePatternGroup::fusion(const std::vector<NetworkFilter>& group) const {
  NetworkFilter fused = group.front().clone();

  // An empty pattern adds no text to the union, so merging "ads" with it would leave only "ads"
  // and narrow the rule.
  const bool any_empty = std::any_of(group.begin(), group.end(),
                                     [](const NetworkFilter& f) { return f.pattern.is_empty(); });
  if (any_empty) {
    fused.pattern = FilterPart::Empty();
  } else {
    std::vector<FilterText> texts;
    for (const NetworkFilter& member : group) {
      for (const FilterText& text : member.pattern.texts()) texts.push_back(text);
    }
    fused.pattern = texts.size() == 1 ? FilterPart::Simple(std::move(texts.front()))
                                      : FilterPart::AnyOf(std::move(texts));
  }

  const auto any_has = [&](std::uint32_t bit) {
    return std::any_of(group.begin(), group.end(),
                       [bit](const NetworkFilter& f) { return f.mask.contains(bit); });
  };
  fused.mask.set(Mask::kIsRegex, any_has(Mask::kIsRegex));
  fused.mask.set(Mask::kIsCompleteRegex, any_has(Mask::kIsCompleteRegex));

  std::string raw_lines;
  for (const NetworkFilter& member : group) {
    if (!member.raw_line) continue;
    if (!raw_lines.empty()) raw_lines += " <+> ";
    raw_lines += member.raw_line->view();
  }
  if (!raw_lines.empty()) fused.raw_line = FilterText::owned(std::move(raw_lines));
  return fused;
}

std::vector<NetworkFilter> apply_optimisation(const Optimization& optimization,
                                              std::vector<NetworkFilter> rules) {
  std::vector<NetworkFilter> result;
  std::vector<NetworkFilter> others;
  Groups groups;
  for (NetworkFilter& rule : rules) {
    if (optimization.select(rule)) {
      // The key is built in its own statement because the order of argument evaluation is
      // unspecified, and the rule must be read before it is moved.
      std::string key = optimization.group_by_criteria(rule);
      insert_dup(groups, std::move(key), std::move(rule));
    } else {
      others.push_back(std::move(rule));
    }
  }
  for (auto& [key, group] : groups) {
    if (group.size() >= 2) {
      result.push_back(optimization.fusion(group));
    } else {
      others.push_back(std::move(group.front()));
    }
  }
  for (NetworkFilter& other : others) result.push_back(std::move(other));
  // On equal hashes merged rules stay ahead of the others, since they were pushed first.
  std::stable_sort(result.begin(), result.end(), [](const NetworkFilter& a, const NetworkFilter& b) {
    return a.line_hash < b.line_hash;
  });
  return result;
}

std::vector<NetworkFilter> optimize(std::vector<NetworkFilter> rules) {
  return apply_optimisation(SimplePatternGroup(), std::move(rules));
}

}  // namespace tirn::optimizer
