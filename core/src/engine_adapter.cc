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
#include "engine/request.h"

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

NetworkCheckResult EngineAdapter::check_network_request(std::string_view url,
                                                       std::string_view source_url,
                                                       std::string_view request_type) {
  const Expected<Request, RequestError> request =
      Request::create(url, source_url, request_type_from_str(request_type), RequestMethod::kGet);
  if (!request) return {};
  BlockerResult result = impl_->engine.check_network_request(*request);
  NetworkCheckResult answer;
  answer.blocked = result.blocked();
  answer.redirect = std::move(result.redirect);
  answer.rewritten_url = std::move(result.rewritten_url);
  answer.important = result.important;
  answer.has_exception = result.exception.has_value();
  return answer;
}

PageSelectorViews EngineAdapter::url_cosmetic_selectors(std::string_view url) {
  if (!impl_->engine.url_hide_selectors(url, impl_->page)) return {};
  PageSelectorViews views;
  views.specific = impl_->page.specific;
  views.exceptions = impl_->page.exceptions;
  views.injected_script = impl_->page.injected_script;
  views.generichide = impl_->page.generichide;
  views.with_generic = !impl_->page.generichide;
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
