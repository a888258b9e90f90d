// Read-side views of the network rules stored in the engine's flat buffer.
//
// FlatNetworkFilter is one rule table seen in place: its mask, its patterns
// (FlatPatternsIterator) and the full rule test `matches` for one request.
// CheckResult is what a rule list hands back for a rule that applied: the
// only data copied out of the buffer.
//
// What can be relied on: the views own nothing and hold no state; they are
// valid as long as the FilterDataContext whose buffer they read. They read
// the buffer without verification, since it always comes from this
// engine's own builder. The rule test writes only to the RegexManager it is
// given (new entries, use times), so one manager serves one check at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <flatbuffers/flatbuffers.h>

#include "engine/filters/network.h"

namespace tirn {

namespace fb {
struct NetworkFilter;
}

class FilterDataContext;
class RegexManager;
struct MaskRequirement;
struct Request;

// A set of tag texts, searchable by view.
struct TagHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using TagSet = std::unordered_set<std::string, TagHash, std::equal_to<>>;

// The pattern texts of one rule, in order: its single `pattern` when the
// table has one; otherwise every text of `patterns`; otherwise none (the
// rule matches any address its other conditions admit).
class FlatPatternsIterator {
 public:
  explicit FlatPatternsIterator(const fb::NetworkFilter& filter);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // REQUIRES: index < size().
  std::string_view operator[](std::size_t index) const;

  class iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const FlatPatternsIterator* owner, std::size_t index) : owner_(owner), index_(index) {}
    std::string_view operator*() const { return (*owner_)[index_]; }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

   private:
    const FlatPatternsIterator* owner_ = nullptr;
    std::size_t index_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size_}; }

 private:
  // Read from the table once: every pattern test indexes the sequence, and
  // each field read walks the table's vtable again.
  const flatbuffers::String* single_ = nullptr;  // `pattern`, when present
  const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* many_ = nullptr;  // else `patterns`
  std::size_t size_ = 0;
};

// The debug data of a rule, present only for engines built in debug mode.
struct RuleDebugInfo {
  std::string raw_line;  // the rule as written; empty when the table has none
  // (list position in the filter set, line number), both 0-based; absent
  // when the table does not record them.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> location;

  friend bool operator==(const RuleDebugInfo&, const RuleDebugInfo&) = default;
};

// One rule that applied to a request.
struct CheckResult {
  std::uint32_t filter_mask = 0;               // the rule's NetworkFilterMask bits
  std::optional<std::string> modifier_option;  // copy of the rule's option value
  std::optional<RuleDebugInfo> rule_info;      // debug builds only

  friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

// Something that can be tested against a request.
class NetworkMatchable {
 public:
  virtual ~NetworkMatchable() = default;
  virtual bool matches(const Request& request, RegexManager& regexes) const = 0;
};

class FlatNetworkFilter final : public NetworkMatchable {
 public:
  // REQUIRES: `filter` lies in `context`'s buffer; both outlive the view.
  FlatNetworkFilter(const fb::NetworkFilter& filter, const FilterDataContext& context);

  // The rule test, in this order, the first failing step rejecting:
  // 1. the request type's bit (a document request also passes an exception
  //    rule without it);
  // 2. party: third-party requests need THIRD_PARTY, others FIRST_PARTY;
  // 3. scheme: https needs FROM_HTTPS, http FROM_HTTP, ws/wss pass;
  // 4. method: a rule naming methods needs a request method among them;
  // 5. `domain=` list: some source host hash is listed;
  // 6. `domain=~` list: no source host hash is listed (no source passes);
  // 7. with HAS_TO_DOMAINS only, the same two for `to=` with the request's
  //    own host hashes;
  // 8. the pattern (network_matchers::check_pattern).
  bool matches(const Request& request, RegexManager& regexes) const override;
  // The same with steps 1 to 4 answered by `requirement`, worked out once
  // for the request (a rule list tests many rules against one request).
  // REQUIRES: `requirement` was made from `request`.
  bool matches(const Request& request, const MaskRequirement& requirement, RegexManager& regexes) const;

  // Debug data, when the engine was built in debug mode.
  std::optional<RuleDebugInfo> get_rule_debug_info() const;

  NetworkFilterMask mask() const { return mask_; }
  FlatPatternsIterator patterns() const { return FlatPatternsIterator(*filter_); }
  std::optional<std::string_view> hostname() const;
  std::optional<std::string_view> tag() const;
  std::optional<std::string_view> modifier_option() const;
  // The rule's position in the buffer: unique per rule of one engine, and
  // its key in the RegexManager.
  std::uint64_t key() const { return key_; }

  // The CheckResult for this rule.
  CheckResult to_check_result() const;

 private:
  const fb::NetworkFilter* filter_;
  const FilterDataContext* context_;
  NetworkFilterMask mask_;
  std::uint64_t key_;
};

}  // namespace tirn
