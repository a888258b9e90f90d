// PLACEHOLDER for the engine half until the engine assembly (engine/engine.h)
// exists: build() keeps no engine, so nothing is blocked and nothing hidden.
// The conversion below is the real one. Wiring the engine changes this file
// only.
#include "core/src/engine_adapter.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/content_blocking.h"
#include "engine/lists.h"

namespace tirn {

struct EngineAdapter::Impl {
  // The wired version holds the Engine here.
};

EngineAdapter::EngineAdapter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EngineAdapter::EngineAdapter(EngineAdapter&&) noexcept = default;
EngineAdapter& EngineAdapter::operator=(EngineAdapter&&) noexcept = default;
EngineAdapter::~EngineAdapter() = default;

EngineAdapter EngineAdapter::build(std::vector<std::string> lists) {
  (void)lists;
  return EngineAdapter(std::make_unique<Impl>());
}

RequestDecision EngineAdapter::check_network_request(const Request& request) {
  (void)request;
  return {};
}

PageResources EngineAdapter::url_cosmetic_resources(std::string_view url) {
  (void)url;
  return {};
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
