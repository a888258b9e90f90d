// The engine calls of the core: building the engine from the lists, the
// blocker's decision, the cosmetic query and the content-rule conversion,
// each reduced to the facade's own types.
#include "core/src/engine_adapter.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <utility>

#include "engine/content_blocking.h"
#include "engine/engine.h"
#include "engine/lists.h"

namespace tirn {

struct EngineAdapter::Impl {
  Engine engine;
  // The last page's answer; its lists keep their room from page to page.
  PageHideSelectors page;
};

EngineAdapter::EngineAdapter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EngineAdapter::EngineAdapter(EngineAdapter&&) noexcept = default;
EngineAdapter& EngineAdapter::operator=(EngineAdapter&&) noexcept = default;
EngineAdapter::~EngineAdapter() = default;

EngineAdapter EngineAdapter::build(std::vector<std::string> lists) {
  FilterSet set(/*debug_mode=*/false);
  for (std::string& list : lists) set.add_filter_list(std::move(list), ParseOptions{});
  Expected<Engine, FlatBufferError> engine = Engine::new_with_filter_set(std::move(set));
  // Only a buffer past its size limit fails a build: lists of that size are
  // an internal fault, not an argument the interface could answer.
  if (!engine) std::abort();
  return EngineAdapter(std::make_unique<Impl>(Impl{std::move(*engine), {}}));
}

RequestDecision EngineAdapter::check_network_request(const Request& request) {
  BlockerResult result = impl_->engine.check_network_request(request);
  RequestDecision decision;
  decision.redirect = std::move(result.redirect);
  decision.rewritten_url = std::move(result.rewritten_url);
  decision.matched = result.filter.has_value();
  decision.has_exception = result.exception.has_value();
  decision.important = result.important;
  return decision;
}

PageSelectorViews EngineAdapter::url_cosmetic_selectors(std::string_view url) {
  // The steps of Engine::url_cosmetic_resources, answered in sorted views.
  const Expected<Request, RequestError> request = Request::create(url, url, "document", "get");
  if (!request) return {};
  const Engine& engine = impl_->engine;
  const bool generichide = engine.blocker().check_generic_hide(*request);
  engine.cosmetic_cache().hostname_hide_selectors(engine.resources(), request->hostname,
                                                  generichide, impl_->page);
  PageSelectorViews views;
  views.specific = impl_->page.specific;
  views.exceptions = impl_->page.exceptions;
  views.injected_script = impl_->page.injected_script;
  views.with_generic = !generichide;
  views.generichide = generichide;
  return views;
}

std::span<const std::string_view> EngineAdapter::generic_selectors() const {
  return impl_->engine.cosmetic_cache().generic_selectors();
}

Expected<std::string, ConversionError> EngineAdapter::convert_to_content_blocking(std::string list) {
  FilterSet set(/*debug_mode=*/true);
  set.add_filter_list(std::move(list), ParseOptions{});
  std::optional<ContentBlockingConversion> conversion = set.into_content_blocking();
  if (!conversion) return ConversionError{std::string(kConversionFailedText)};
  try {
    return content_blocking::to_json_text(conversion->rules);
  } catch (const nlohmann::ordered_json::exception& error) {
    return ConversionError{error.what()};
  }
}

}  // namespace tirn
