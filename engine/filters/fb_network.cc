/*
 * Tests requests against a network rule that stays in the flat buffer, reading its fields in
 * place. `matches` runs the mask test, the domain lists and then the pattern check, and stops at
 * the first that fails. Domain lists hold positions in the engine's unique domain table, so
 * request hashes are translated through the `FilterDataContext` before they are compared. The
 * wrapper keeps pointers to the rule and the context, so both must outlive it; `to_check_result`
 * copies the texts out.
 */
#include "engine/filters/fb_network.h"

#include <algorithm>
#include <span>

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/filters/network_matchers.h"
#include "engine/filters/request_mask.h"
#include "engine/flatbuffers/containers/flat_slice.h"
#include "engine/request.h"

namespace tirn {

namespace {

using Mask = NetworkFilterMask;

// Whether any of `hashes` names a domain whose position `positions` holds.
bool any_listed(const FilterDataContext& context, std::span<const std::uint32_t> positions,
                const std::vector<std::uint64_t>& hashes) {
  // A hash without a position is in no rule of this engine and is skipped. The binary search needs
  // `positions` sorted ascending; an unsorted list would miss matches silently.
  for (const std::uint64_t hash : hashes) {
    const auto position = context.domain_position(hash);
    if (position && std::binary_search(positions.begin(), positions.end(), *position)) return true;
  }
  return false;
}

// The `domain=` (or `to=`) test: `included` and `excluded` are the rule's
// two lists (null when absent), `hashes` the request's host hashes.
bool domains_match(const FilterDataContext& context, const flatbuffers::Vector<std::uint32_t>* included,
                   const flatbuffers::Vector<std::uint32_t>* excluded,
                   const std::optional<std::vector<std::uint64_t>>& hashes) {
  if (included == nullptr && excluded == nullptr) return true;  // most rules
  // Without request hashes or table entries no lookup can succeed. A rule with an included list
  // then fails, while one with only exclusions still applies.
  const bool usable = hashes && !hashes->empty() && !context.unique_domains_index().empty();
  if (included != nullptr) {
    if (!usable || !any_listed(context, as_slice(included), *hashes)) return false;
  }
  // Exclusion wins: when the hashes hit both lists, the rule does not match.
  if (excluded != nullptr && usable && any_listed(context, as_slice(excluded), *hashes)) return false;
  return true;
}

// An absent field gives nullopt, a stored empty string gives an empty view. The view borrows the
// buffer's bytes.
std::optional<std::string_view> view_of(const flatbuffers::String* text) {
  if (text == nullptr) return std::nullopt;
  return std::string_view(text->data(), text->size());
}

}  // namespace

// A single pattern takes precedence over the list, so `patterns` is read only when `pattern` is
// absent.
FlatPatternsIterator::FlatPatternsIterator(const fb::NetworkFilter& filter) {
  if (const flatbuffers::String* pattern = filter.pattern(); pattern != nullptr) {
    single_ = pattern;
    size_ = 1;
  } else if (const auto* patterns = filter.patterns(); patterns != nullptr) {
    many_ = patterns;
    size_ = patterns->size();
  }
}

// The index is ignored for a single pattern; otherwise it must be below the size of the list.
std::string_view FlatPatternsIterator::operator[](std::size_t index) const {
  const flatbuffers::String* text =
      single_ != nullptr ? single_ : many_->Get(static_cast<flatbuffers::uoffset_t>(index));
  return std::string_view(text->data(), text->size());
}

// The key is the rule's byte offset in the buffer, so a rule 64 bytes in has key 64 in every
// wrapper made for it, and no two rules share one. The filter must lie inside this context's
// memory for the subtraction to have a meaning.
FlatNetworkFilter::FlatNetworkFilter(const fb::NetworkFilter& filter, const FilterDataContext& context)
    : filter_(&filter),
      context_(&context),
      mask_(filter.mask()),
      key_(static_cast<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(&filter) -
                                      context.memory().data().data())) {}

// Derives the requirement on each call; a caller testing many rules against one request can build
// it once and use the other overload.
bool FlatNetworkFilter::matches(const Request& request, RegexManager& regexes) const {
  return matches(request, MaskRequirement(request), regexes);
}

bool FlatNetworkFilter::matches(const Request& request, const MaskRequirement& requirement,
                                RegexManager& regexes) const {
  if (!requirement.admits(mask_)) return false;
  if (!domains_match(*context_, filter_->opt_domains(), filter_->opt_not_domains(),
                     request.source_hostname_hashes)) {
    return false;
  }
  // The lists are read only under this flag, so a rule stored with them but without the flag would
  // match any destination.
  if (mask_.contains(Mask::kHasToDomains) &&
      !domains_match(*context_, filter_->opt_to_domains(), filter_->opt_not_to_domains(),
                     request.hostname_hashes)) {
    return false;
  }
  const std::optional<std::string_view> host =
      mask_.contains(Mask::kIsHostnameAnchor) ? hostname() : std::nullopt;
  return network_matchers::check_pattern(mask_, patterns(), 0, host, key_, request, regexes);
}

std::optional<RuleDebugInfo> FlatNetworkFilter::get_rule_debug_info() const {
  if (!context_->debug()) return std::nullopt;
  RuleDebugInfo info;
  if (const auto raw = view_of(filter_->raw_line())) info.raw_line = std::string(*raw);
  const std::uint32_t source = filter_->source_index();
  const std::uint32_t line = filter_->line_index();
  // A location needs both numbers; if either is the no-index mark, none is set.
  if (source != fb::kNoDebugIndex && line != fb::kNoDebugIndex) info.location.emplace(source, line);
  return info;
}

std::optional<std::string_view> FlatNetworkFilter::hostname() const { return view_of(filter_->hostname()); }
std::optional<std::string_view> FlatNetworkFilter::tag() const { return view_of(filter_->tag()); }
std::optional<std::string_view> FlatNetworkFilter::modifier_option() const {
  return view_of(filter_->modifier_option());
}

CheckResult FlatNetworkFilter::to_check_result() const {
  CheckResult result;
  result.filter_mask = mask_.bits;
  if (const auto option = modifier_option()) result.modifier_option = std::string(*option);
  result.rule_info = get_rule_debug_info();
  return result;
}

}  // namespace tirn
