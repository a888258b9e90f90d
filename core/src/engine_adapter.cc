// PLACEHOLDER until the engine assembly (engine/engine.h, engine/lists.h)
// and the content-rule conversion (engine/content_blocking.h) exist: this
// adapter holds no engine, blocks nothing, hides nothing and converts every
// list to the empty rule array. Everything else in the core is complete;
// wiring the engine changes this file only.
#include "core/src/engine_adapter.h"

#include <utility>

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
  (void)list;
  return std::string("[]");
}

}  // namespace tirn
