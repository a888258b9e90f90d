// Engine: one filter engine, assembled from a FilterSet of one or more
// lists, answering network requests (check_network_request) and the
// cosmetic resources of a page (url_cosmetic_resources).
//
// Building reads every line of every list once: network rules are routed
// to the eight network lists, cosmetic rules go to the cosmetic builder,
// and both are written into one in-memory flat buffer together with one
// source record per list. A "badfilter" rule cancels its twin whichever
// list or line the twin comes from. The set and its texts are released
// when the build ends; from then on the engine reads only the buffer.
//
// What can be relied on:
// - A line that does not parse never stops a build; it is counted (and, in
//   debug builds, kept) in its list's source record. Only a buffer that
//   would pass its 2 GiB limit fails a build, answered as FlatBufferError.
// - The engine never changes after it is built, apart from the Blocker's
//   regular-expression cache. The blocker, the cosmetic cache and the
//   engine share one FilterDataContext (the buffer goes with the last).
// - Single-threaded: one thread at a time, for every call.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/blocker.h"
#include "engine/cosmetic_filter_cache.h"
#include "engine/filters/fb_builder.h"
#include "engine/lists.h"
#include "engine/request.h"
#include "engine/resources/resource_storage.h"
#include "engine/utils/expected.h"

namespace tirn {

namespace fb {
struct CosmeticFilters;
struct NetworkFilterList;
struct SourceInfo;
}  // namespace fb

class FilterDataContext;

class Engine {
 public:
  using NetworkRulesOffset =
      flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilterList>>>;

  // Builds an optimised engine from `set` (consumed).
  static Expected<Engine, FlatBufferError> new_with_filter_set(FilterSet set);

  // Builds an engine from `set` (consumed); `optimize` merges the plain
  // token-less network rules.
  static Expected<Engine, FlatBufferError> new_with_filter_set_internal(FilterSet set, bool optimize);

  // Finishes a buffer whose network lists, cosmetic tables and source
  // records are written, and makes the engine over it: the blocker and the
  // cosmetic cache share its context; the resources are the empty store.
  static Expected<Engine, FlatBufferError> new_with_flatbuffer_offsets(
      EngineFlatBuilder&& builder, NetworkRulesOffset network_rules,
      flatbuffers::Offset<fb::CosmeticFilters> cosmetic_filters,
      const std::vector<flatbuffers::Offset<fb::SourceInfo>>& source_info, bool debug);

  Engine(Engine&&) noexcept = default;
  Engine& operator=(Engine&&) noexcept = default;

  // The network decision for `request`: no earlier match, exceptions not
  // forced.
  BlockerResult check_network_request(const Request& request) const;

  // The cosmetic answer for the page at `url`, asked as a document request
  // of the page from itself (method GET); the generic selectors are left
  // out when a generichide exception applies to it. An address that gives
  // no request gets the empty answer.
  UrlSpecificResources url_cosmetic_resources(std::string_view url) const;

  // The same page's hiding selectors and script in the sorted form of
  // PageHideSelectors, written into `out` (cleared first, its room kept);
  // procedural and action rules are not gathered. False, with the empty
  // answer, for an address that gives no request.
  bool url_hide_selectors(std::string_view url, PageHideSelectors& out) const;

  const CosmeticFilterCache& cosmetic_cache() const { return cosmetic_cache_; }
  const std::shared_ptr<const FilterDataContext>& filter_data_context() const { return context_; }

 private:
  Engine(std::shared_ptr<const FilterDataContext> context, Blocker blocker);

  Blocker blocker_;
  CosmeticFilterCache cosmetic_cache_;
  ResourceStorage resources_;
  std::shared_ptr<const FilterDataContext> context_;
};

}  // namespace tirn
