/*
 * Builds an engine from filter lists and answers queries about requests and pages. Each line of
 * each list is parsed and handed to the network or the cosmetic builder, and both write into one
 * flat buffer. The finished buffer is wrapped in a context that the blocker and the cosmetic cache
 * share. A page query asks the blocker first whether generic hiding is off, then passes that
 * answer and the host to the cache.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>

#include "engine/cosmetic_filter_cache_builder.h"
#include "engine/filters/fb_network_builder.h"
#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/network_engine.h"

namespace tirn {
namespace {

// Source-record counters are 32-bit signed in the buffer.
std::int32_t count_field(std::size_t count) {
  // Larger counts stop at the limit instead of turning negative: 3000000000 is stored as
  // 2147483647.
  return static_cast<std::int32_t>(
      std::min<std::size_t>(count, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

// Members are initialised in declaration order, so cosmetic_cache_ has to be declared before
// context_: it copies the pointer that context_ then moves from, and in the other order it would
// receive null.
Engine::Engine(std::shared_ptr<const FilterDataContext> context, Blocker blocker)
    : blocker_(std::move(blocker)), cosmetic_cache_(context), resources_(), context_(std::move(context)) {}

Expected<Engine, FlatBufferError> Engine::new_with_filter_set(FilterSet set) {
  return new_with_filter_set_internal(std::move(set), true);
}

Expected<Engine, FlatBufferError> Engine::new_with_filter_set_internal(FilterSet set, bool optimize) {
  // Parsed network rules view into the list texts, which stay here until
  // the network lists are written.
  const std::vector<ListSource> sources = std::move(set.lists);
  // Only the lists were moved out of `set`, so its flag can still be read.
  const bool debug = set.debug;

  EngineFlatBuilder builder;
  NetworkRulesBuilder network(optimize);
  CosmeticFilterCacheBuilder cosmetic;
  std::vector<flatbuffers::Offset<fb::SourceInfo>> source_info;
  source_info.reserve(sources.size());

  for (std::size_t list = 0; list < sources.size(); ++list) {
    const ListSource& source = sources[list];
    std::size_t network_count = 0;
    std::size_t cosmetic_count = 0;
    std::size_t rejected_count = 0;
    std::vector<std::string_view> rejected_lines;

    const std::vector<std::string_view> lines = lists::split_lines(source.text);
    for (std::size_t line = 0; line < lines.size(); ++line) {
      auto parsed = lists::parse_filter(lines[line], debug, source.options);
      // A rejected line does not fail the build. Each line raises exactly one of the three
      // counters, so together they add up to the number of lines; the text of a rejected line is
      // kept only in debug mode.
      if (!parsed) {
        ++rejected_count;
        if (debug) rejected_lines.push_back(lines[line]);
        continue;
      }
      if (auto* rule = std::get_if<CosmeticFilter>(&*parsed)) {
        ++cosmetic_count;
        cosmetic.add_filter(std::move(*rule), builder);
        continue;
      }
      ++network_count;
      const std::uint32_t none = NetworkFilterDebugData::kNone;
      route_network_filter(network, std::move(std::get<NetworkFilter>(*parsed)),
                           debug ? static_cast<std::uint32_t>(list) : none,
                           debug ? static_cast<std::uint32_t>(line) : none, builder);
    }

    fb::SourceInfoArgs info;
    if (source.metadata.title) info.title = builder.create_string(*source.metadata.title);
    if (source.metadata.homepage) info.homepage = builder.create_string(*source.metadata.homepage);
    info.network_filter_count = count_field(network_count);
    info.cosmetic_filter_count = count_field(cosmetic_count);
    info.unsupported_count = count_field(rejected_count);
    if (debug && !rejected_lines.empty()) {
      info.unsupported_lines = builder.create_string_vector(rejected_lines);
    }
    // One record is added per list, even an empty one, so a list number in the debug data is also
    // an index into this vector.
    source_info.push_back(fb::create(builder, info));
  }

  const NetworkRulesOffset network_rules = std::move(network).serialize(builder);
  const auto cosmetic_filters = std::move(cosmetic).serialize(builder);
  return new_with_flatbuffer_offsets(std::move(builder), network_rules, cosmetic_filters, source_info,
                                     debug);
}

Expected<Engine, FlatBufferError> Engine::new_with_flatbuffer_offsets(
    EngineFlatBuilder&& builder, NetworkRulesOffset network_rules,
    flatbuffers::Offset<fb::CosmeticFilters> cosmetic_filters,
    const std::vector<flatbuffers::Offset<fb::SourceInfo>>& source_info, bool debug) {
  // The vector of sources has to be written before finish, which closes the buffer.
  const auto sources = flat_serialize(builder, source_info);
  auto finished = std::move(builder).finish(network_rules, cosmetic_filters, sources, debug);
  // A buffer that fails to finish is reported here, before any context or blocker is made from it.
  if (auto* error = std::get_if<FlatBufferError>(&finished)) return *error;
  auto context = FilterDataContext::create(std::move(std::get<VerifiedFlatbufferMemory>(finished)));
  // The blocker is made while `context` still holds the pointer; the next statement moves it away.
  Blocker blocker = Blocker::from_context(context);
  return Engine(std::move(context), std::move(blocker));
}

BlockerResult Engine::check_network_request(const Request& request) const {
  return blocker_.check_parameterised(request, resources_);
}

bool Engine::url_hide_selectors(std::string_view url, PageHideSelectors& out) const {
  // The URL is given as its own source, so the page is judged as a document loaded from itself. If
  // no request can be made, `out` is cleared so that the answer for an earlier page does not
  // remain.
  const auto request = Request::create(url, url, RequestType::kDocument, RequestMethod::kGet);
  if (!request) {
    out.clear();
    return false;
  }
  const bool generichide = blocker_.check_generic_hide(*request);
  cosmetic_cache_.hostname_hide_selectors(resources_, request->hostname, generichide, out);
  return true;
}

UrlSpecificResources Engine::url_cosmetic_resources(std::string_view url) const {
  const auto request = Request::create(url, url, RequestType::kDocument, RequestMethod::kGet);
  // The result is the same as for a page that no rule touches; callers who must tell the two apart
  // can use the return value of url_hide_selectors.
  if (!request) return UrlSpecificResources::empty();
  const bool generichide = blocker_.check_generic_hide(*request);
  return cosmetic_cache_.hostname_cosmetic_resources(resources_, request->hostname, generichide);
}

}  // namespace tirn
