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
  return EngineAdapter(std::make_unique<Impl>(Impl{std::move(*engine)}));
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

PageResources EngineAdapter::url_cosmetic_resources(std::string_view url) {
  UrlSpecificResources resources = impl_->engine.url_cosmetic_resources(url);
  PageResources page;
  page.hide_selectors.reserve(resources.hide_selectors.size());
  for (auto node = resources.hide_selectors.begin(); node != resources.hide_selectors.end();) {
    page.hide_selectors.push_back(std::move(resources.hide_selectors.extract(node++).value()));
  }
  page.injected_script = std::move(resources.injected_script);
  page.generichide = resources.generichide;
  return page;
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
