// Blocker: the network decision of one engine. For a request it says
// whether a blocking rule applies, whether an exception overrides it,
// whether the blocking rule is important (exceptions then do not count),
// which redirect resource replaces the response, and how the address looks
// once the query parameters named by removeparam rules are taken out. It
// also answers whether a generic-hiding exception applies to a page.
//
// It asks the engine's eight rule lists (NetworkListId) in a fixed order:
// Important, then Tagged and Filters for the blocking rule, Exceptions only
// for a non-important blocking rule (or when the caller's flags ask),
// Redirects and RemoveParam for every supported request.
//
// What can be relied on:
// - The rule lists never change; the only changing state is the
//   RegexManager (compiled expressions, clock), which each check advances.
// - One check at a time: a check takes the RegexManager exclusively for its
//   whole duration through an in-use flag (an atomic test-and-set, not a
//   lock that waits). A check that finds the flag taken runs no list and
//   answers kBusy through the try_ forms; the plain forms then give the
//   empty result (nothing blocked, no generic-hiding exception). The
//   engine is meant for one thread at a time; the flag makes a breach of
//   that rule a defined, visible answer instead of a data race.
// - Moving a Blocker while a check runs on it is not allowed; a moved-from
//   Blocker may only be destroyed or assigned to.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/filters/fb_network.h"
#include "engine/network_filter_list.h"
#include "engine/regex_manager.h"
#include "engine/utils/expected.h"

namespace tirn {

class FilterDataContext;
class ResourceStorage;
struct Request;

// The number of a network rule list: its position in fb::Engine.network_rules.
enum class NetworkListId : std::uint8_t {
  kCsp = 0,          // built, never asked
  kExceptions = 1,   // "@@" rules
  kImportant = 2,    // "important" rules, asked first
  kRedirects = 3,    // a copy of every redirect rule, exceptions included
  kRemoveParam = 4,  // removeparam rules
  kFilters = 5,      // every other blocking rule without a tag
  kGenericHide = 6,  // generichide exceptions
  kTagged = 7,       // blocking rules with a tag
};
inline constexpr std::size_t kNetworkListCount = 8;

// The network decision. `filter` and `exception` are rule records: the
// rule's debug data in debug builds, otherwise present but empty; only
// their presence carries meaning then.
struct BlockerResult {
  std::optional<std::string> redirect;       // "data:" address of the redirect resource
  std::optional<std::string> rewritten_url;  // the address without removed parameters
  std::optional<RuleDebugInfo> filter;       // the blocking rule that applied
  std::optional<RuleDebugInfo> exception;    // the exception rule that applied
  bool important = false;                    // the blocking rule is important

  // A blocking rule applies and no exception does, or it is important.
  bool blocked() const { return filter.has_value() && (important || !exception.has_value()); }

  friend bool operator==(const BlockerResult&, const BlockerResult&) = default;
};

// How a network decision is asked.
struct BlockerCheckOptions {
  // The caller has seen a blocking rule apply already: the Filters and
  // Tagged lists are not asked, and `filter` is at least an empty record.
  bool already_matched = false;
  // Ask the exception list even without a blocking rule.
  bool force_exceptions = false;
};

// Why a try_ check gave no answer.
enum class BlockerError : std::uint8_t {
  kBusy = 0,  // another check of the same Blocker was running
};

// One query parameter of the removeparam step; written back byte for byte.
struct QParam {
  enum class Kind : std::uint8_t { kKeyValue, kKeyOnly };
  Kind kind = Kind::kKeyOnly;
  std::string_view key;    // the whole piece for kKeyOnly
  std::string_view value;  // kKeyValue only
  bool removed = false;
};

class Blocker {
 public:
  // The Blocker of an engine: no tag enabled, one more reference to
  // `context`, and a new RegexManager reading `clock` (compiled expressions
  // dropped after 180 s without use, looked at every 30 s).
  // REQUIRES: `context` holds a buffer of this engine's builder (eight
  // lists); `clock` outlives the Blocker.
  static Blocker from_context(std::shared_ptr<const FilterDataContext> context,
                              const MonotonicClock& clock = MonotonicClock::steady());
  // The same with another discard policy (tests and measurements).
  static Blocker from_context(std::shared_ptr<const FilterDataContext> context,
                              const MonotonicClock& clock, RegexDiscardPolicy policy);

  Blocker(Blocker&&) noexcept = default;
  Blocker& operator=(Blocker&&) noexcept = default;

  // The view of one rule list (made once, with the blocker).
  const NetworkFilterList& get_list(NetworkListId id) const;

  // The network decision for `request`.
  Expected<BlockerResult, BlockerError> try_check_parameterised(const Request& request,
                                                                const ResourceStorage& resources,
                                                                BlockerCheckOptions options = {}) const;
  // The same; the empty result when kBusy.
  BlockerResult check_parameterised(const Request& request, const ResourceStorage& resources,
                                    BlockerCheckOptions options = {}) const;

  // Whether a generichide exception applies to the page `request`.
  Expected<bool, BlockerError> try_check_generic_hide(const Request& request) const;
  // The same; false when kBusy.
  bool check_generic_hide(const Request& request) const;

  // The removeparam step on its own: the request's address without the
  // parameters the RemoveParam list removes, or nullopt when none is.
  // Uses the RegexManager like a check. REQUIRES: no check is running.
  std::optional<std::string> apply_removeparam(const Request& request, RegexManager& regexes) const;

  // The process-wide empty tag set, made once on first use.
  static const TagSet& get_no_tags();

 private:
  // Tests read the RegexManager (tests/engine/regex_manager_support.h).
  friend struct testing::RegexManagerProbe;

  // The single-owner mutable cell around the RegexManager.
  struct ManagerCell {
    ManagerCell(const MonotonicClock& clock, RegexDiscardPolicy policy) : manager(clock, policy) {}
    RegexManager manager;
    std::atomic<bool> in_use{false};
  };
  // Holds the cell for one check; releases it when it goes.
  class Hold {
   public:
    explicit Hold(ManagerCell& cell);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool acquired() const { return acquired_; }
    RegexManager& manager() const { return cell_->manager; }

   private:
    ManagerCell* cell_;
    bool acquired_;
  };

  Blocker(std::shared_ptr<const FilterDataContext> context, std::unique_ptr<ManagerCell> cell);

  BlockerResult decide(const Request& request, const ResourceStorage& resources, BlockerCheckOptions options,
                       RegexManager& regexes) const;
  std::optional<std::string> redirect_for(const Request& request, const ResourceStorage& resources,
                                          RegexManager& regexes) const;

  TagSet tags_enabled_;
  std::shared_ptr<const FilterDataContext> filter_data_context_;
  std::vector<NetworkFilterList> lists_;  // views into the context, one per list
  std::unique_ptr<ManagerCell> cell_;  // mutable through const checks, guarded by in_use
};

namespace blocker {

// A redirect option text split into resource name and priority: the text
// before its last ':' and the signed 32-bit decimal after it; the whole
// text with priority 0 when there is no ':' or what follows is no such
// number ("a:x", "a:", "a:-", "a:99999999999").
struct RedirectChoice {
  std::string_view resource;
  std::int32_t priority = 0;
};
RedirectChoice parse_redirect_priority(std::string_view option);

// The query parameters of `url`: the pieces between the first '?' and the
// first '#' after it, split at every '&' (empty pieces kept). `head` ends
// before the '?', `fragment` starts at that '#' (empty without one).
// nullopt when `url` has no '?'.
struct SplitQuery {
  std::string_view head;
  std::vector<QParam> params;
  std::string_view fragment;
};
std::optional<SplitQuery> split_query(std::string_view url);

// The address again from its parts: the head, then "?" and the kept
// parameters joined with '&' when that text is not empty, then the
// fragment. Kept parameters are written byte for byte.
std::string join_query(const SplitQuery& query);

}  // namespace blocker
}  // namespace tirn
