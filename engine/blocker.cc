/*
 * Decides what happens to a request by asking the rule lists in order and combining their matches
 * into one BlockerResult. The public checks first take the in-use flag through Hold, advance the
 * RegexManager's clock, and only then run the lists with that manager. decide settles the blocking
 * rule and its exception, then adds the redirect and the rewritten address. The helpers at the end
 * work on text alone: they split a redirect option into name and priority, and take a query apart
 * and put it together again.
 */
#include "engine/blocker.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/request.h"
#include "engine/resources/resource_storage.h"

namespace tirn {

namespace {

using Mask = NetworkFilterMask;

constexpr RegexDiscardPolicy kBlockerDiscardPolicy{std::chrono::seconds(30),
                                                   std::chrono::seconds(180)};

// True only when every bit of `bits` is set in `mask`; a partial overlap does not count.
bool has(std::uint32_t mask, std::uint32_t bits) { return (mask & bits) == bits; }

// A match without rule data still becomes an empty record, because blocked() looks only at whether
// a record is present.
RuleDebugInfo record_of(const CheckResult& result) { return result.rule_info.value_or(RuleDebugInfo{}); }

}  // namespace

// --- the single-owner cell ---------------------------------------------------

Blocker::Hold::Hold(ManagerCell& cell)
    : cell_(&cell), acquired_(!cell.in_use.exchange(true, std::memory_order_acquire)) {}

Blocker::Hold::~Hold() {
  // Only the holder may clear the flag. A refused Hold that cleared it would let a third check in
  // while the first still uses the manager. The release store pairs with the acquire exchange, so
  // the next holder sees all changes made to the manager.
  if (acquired_) cell_->in_use.store(false, std::memory_order_release);
}

// --- construction ------------------------------------------------------------

Blocker::Blocker(std::shared_ptr<const FilterDataContext> context, std::unique_ptr<ManagerCell> cell)
    : filter_data_context_(std::move(context)), cell_(std::move(cell)) {
  if (const auto* lists = filter_data_context_->root()->network_rules()) {
    // The views refer to the context object on the heap, which filter_data_context_ keeps alive,
    // so moving the Blocker leaves them valid. A list's position here is its NetworkListId.
    lists_.reserve(lists->size());
    for (flatbuffers::uoffset_t number = 0; number < lists->size(); ++number) {
      lists_.emplace_back(*lists->Get(number), *filter_data_context_, number);
    }
  }
}

Blocker Blocker::from_context(std::shared_ptr<const FilterDataContext> context,
                              const MonotonicClock& clock) {
  return from_context(std::move(context), clock, kBlockerDiscardPolicy);
}

Blocker Blocker::from_context(std::shared_ptr<const FilterDataContext> context,
                              const MonotonicClock& clock, RegexDiscardPolicy policy) {
  // The cell sits on the heap because its atomic flag cannot be moved; the pointer to it can,
  // which keeps Blocker movable.
  return Blocker(std::move(context), std::make_unique<ManagerCell>(clock, policy));
}

const TagSet& Blocker::get_no_tags() {
  // A function-local static: built exactly once, also under concurrent
  // first use, and only read afterwards.
  static const TagSet no_tags;
  return no_tags;
}

const NetworkFilterList& Blocker::get_list(NetworkListId id) const {
  const auto number = static_cast<std::size_t>(id);
  // The engine's builder always writes all eight lists.
  if (number >= lists_.size()) std::abort();
  return lists_[number];
}

// --- checks ------------------------------------------------------------------

Expected<BlockerResult, BlockerError> Blocker::try_check_parameterised(
    const Request& request, const ResourceStorage& resources, BlockerCheckOptions options) const {
  // The hold lasts until the function returns, so decide has the manager to itself for the whole
  // decision.
  const Hold hold(*cell_);
  if (!hold.acquired()) return BlockerError::kBusy;
  hold.manager().update_time();
  return decide(request, resources, options, hold.manager());
}

BlockerResult Blocker::check_parameterised(const Request& request, const ResourceStorage& resources,
                                           BlockerCheckOptions options) const {
  auto result = try_check_parameterised(request, resources, options);
  if (!result) return BlockerResult{};
  return std::move(result).value();
}

Expected<bool, BlockerError> Blocker::try_check_generic_hide(const Request& request) const {
  const Hold hold(*cell_);
  if (!hold.acquired()) return BlockerError::kBusy;
  hold.manager().update_time();
  const TagSet no_tags;
  return get_list(NetworkListId::kGenericHide).check(request, no_tags, hold.manager()).has_value();
}

bool Blocker::check_generic_hide(const Request& request) const {
  const auto result = try_check_generic_hide(request);
  return result && *result;
}

BlockerResult Blocker::decide(const Request& request, const ResourceStorage& resources,
                              BlockerCheckOptions options, RegexManager& regexes) const {
  BlockerResult result;
  // This comes before the options are read: an unsupported request gives the empty result even
  // with already_matched set.
  if (!request.is_supported) return result;

  const TagSet& no_tags = get_no_tags();
  // Important rules are asked even when the caller has a match already, since an important match
  // makes exceptions irrelevant.
  std::optional<CheckResult> filter = get_list(NetworkListId::kImportant).check(request, no_tags, regexes);
  if (!filter && !options.already_matched) {
    filter = get_list(NetworkListId::kTagged).check(request, tags_enabled_, regexes);
    if (!filter) filter = get_list(NetworkListId::kFilters).check(request, no_tags, regexes);
  }
  const bool important = filter && has(filter->filter_mask, Mask::kIsImportant);

  std::optional<CheckResult> exception;
  // With a match, exceptions are asked unless it is important. Without one, only the caller's
  // flags ask for them: already_matched and no important match gives an empty `filter` here, yet
  // an exception can still lift the caller's match.
  if (filter ? !important : (options.already_matched || options.force_exceptions)) {
    exception = get_list(NetworkListId::kExceptions).check(request, tags_enabled_, regexes);
  }

  // This does not depend on `filter`, so a result can carry a redirect although blocked() is
  // false.
  result.redirect = redirect_for(request, resources, regexes);
  result.important = important;
  if (!important) result.rewritten_url = apply_removeparam(request, regexes);

  if (filter) {
    result.filter = record_of(*filter);
  } else if (options.already_matched) {
    // The empty record stands for the match the caller saw, so blocked() is true unless an
    // exception was found.
    result.filter = RuleDebugInfo{};
  }
  if (exception) result.exception = record_of(*exception);
  return result;
}

std::optional<std::string> Blocker::redirect_for(const Request& request, const ResourceStorage& resources,
                                                 RegexManager& regexes) const {
  const std::vector<CheckResult> matches =
      get_list(NetworkListId::kRedirects).check_all(request, get_no_tags(), regexes);
  if (matches.empty()) return std::nullopt;

  // Exceptions may come anywhere among the matches, so they are all collected before any redirect
  // is chosen.
  std::vector<std::string_view> excepted;
  for (const CheckResult& match : matches) {
    if (has(match.filter_mask, Mask::kIsException) && match.modifier_option) {
      excepted.push_back(*match.modifier_option);
    }
  }
  std::optional<blocker::RedirectChoice> choice;
  for (const CheckResult& match : matches) {
    if (has(match.filter_mask, Mask::kIsException) || !match.modifier_option) continue;
    const std::string_view option = *match.modifier_option;
    bool cancelled = false;
    // The whole option text is compared, priority included: an exception for "a" does not cancel
    // "a:10".
    for (const std::string_view text : excepted) cancelled = cancelled || text == option;
    if (cancelled) continue;
    const blocker::RedirectChoice candidate = blocker::parse_redirect_priority(option);
    // The strict comparison keeps the earlier match on a tie: "a:5", "b:10", "c:10" choose "b".
    // The first candidate is taken whatever its priority, so a negative one can win.
    if (!choice || candidate.priority > choice->priority) choice = candidate;
  }
  // The views point into `matches`, still alive here.
  if (!choice) return std::nullopt;
  return resources.get_redirect_resource(choice->resource);
}

std::optional<std::string> Blocker::apply_removeparam(const Request& request,
                                                      RegexManager& regexes) const {
  // Most engines have no removeparam rule: skip splitting the query then.
  const NetworkFilterList& list = get_list(NetworkListId::kRemoveParam);
  if (list.is_empty()) return std::nullopt;
  std::optional<blocker::SplitQuery> query = blocker::split_query(request.raw_url);
  if (!query) return std::nullopt;

  bool removed_any = false;
  for (const CheckResult& match : list.check_all(request, get_no_tags(), regexes)) {
    if (!match.modifier_option) continue;
    for (QParam& param : query->params) {
      // Only parameters with a non-empty value whose key equals the option byte for byte are
      // marked. For the option "id", "id=1&id=2" loses both pieces, while "id=", "id" and "ID=1"
      // stay.
      if (param.kind == QParam::Kind::kKeyValue && !param.value.empty() &&
          param.key == *match.modifier_option && !param.removed) {
        param.removed = true;
        removed_any = true;
      }
    }
  }
  // Without a removal there is no rewritten address, so a caller can take its presence as a
  // change.
  if (!removed_any) return std::nullopt;
  return blocker::join_query(*query);
}

// --- helpers -------------------------------------------------------------------

namespace blocker {

RedirectChoice parse_redirect_priority(std::string_view option) {
  // Splitting at the last colon lets a name contain colons: "a:b:7" gives "a:b" with priority 7.
  const std::size_t colon = option.rfind(':');
  if (colon == std::string_view::npos) return {option, 0};
  std::string_view number = option.substr(colon + 1);
  bool negative = false;
  if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  if (number.empty()) return {option, 0};
  // Accumulate in 64 bits and stop at the first value past the 32-bit range.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // |INT32_MIN|
  std::int64_t value = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return {option, 0};
    value = value * 10 + (c - '0');
    // Checking after each digit keeps `value` at or below 2^31 before the next multiplication, so
    // 64 bits cannot overflow however long the number is.
    if (value > kLimit) return {option, 0};
  }
  // 2^31 fits only as a negative number: "a:-2147483648" is split, "a:2147483648" stays whole with
  // priority 0.
  if (!negative && value == kLimit) return {option, 0};
  return {option.substr(0, colon), static_cast<std::int32_t>(negative ? -value : value)};
}

std::optional<SplitQuery> split_query(std::string_view url) {
  const std::size_t question = url.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  SplitQuery split;
  split.head = url.substr(0, question);
  std::string_view query = url.substr(question + 1);
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) {
    split.fragment = query.substr(hash);
    query = query.substr(0, hash);
  }
  while (true) {
    const std::size_t amp = query.find('&');
    // Without another '&', `amp` is npos and the piece is the whole rest; the loop ends only after
    // storing it. "a=1&&b" gives three pieces, and an empty query gives one empty piece.
    const std::string_view piece = query.substr(0, amp);
    QParam param;
    // The first '=' divides the piece, so "a=b=c" has key "a" and value "b=c".
    if (const std::size_t eq = piece.find('='); eq != std::string_view::npos) {
      param.kind = QParam::Kind::kKeyValue;
      param.key = piece.substr(0, eq);
      param.value = piece.substr(eq + 1);
    } else {
      param.key = piece;
    }
    split.params.push_back(param);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return split;
}

std::string join_query(const SplitQuery& query) {
  std::string kept;
  bool first = true;
  for (const QParam& param : query.params) {
    if (param.removed) continue;
    // The flag is needed because a kept piece may be empty: for "&b" `kept` is still empty when
    // "b" arrives, and testing that instead would lose the '&'.
    if (!first) kept += '&';
    first = false;
    kept.append(param.key);
    if (param.kind == QParam::Kind::kKeyValue) {
      kept += '=';
      kept.append(param.value);
    }
  }
  std::string url(query.head);
  if (!kept.empty()) {
    url += '?';
    url += kept;
  }
  url.append(query.fragment);
  return url;
}

}  // namespace blocker
}  // namespace tirn
