// MatchEngine over the engine's network half (engine/network_engine.h): the
// lists go into a FilterSet (debug off), the engine is built with the
// optimizer on, and each request is decided as the engine decides it
// (method "get", no earlier match, exceptions not forced).
#include "bench/tirn_match_engine.h"

#include <utility>

#include "engine/lists.h"
#include "engine/network_engine.h"

namespace tirn::bench {

struct MatchEngine::State {
  explicit State(NetworkEngine built) : engine(std::move(built)) {}
  NetworkEngine engine;
};

bool MatchEngine::is_wired() { return true; }

MatchEngine::BuildResult MatchEngine::build(std::vector<std::string> list_texts) {
  FilterSet set(false);
  for (std::string& text : list_texts) set.add_filter_list(std::move(text));
  list_texts.clear();
  auto built = NetworkEngine::from_filter_set(std::move(set), {.optimize = true});
  if (!built) return {nullptr, built.error().message()};
  return {std::unique_ptr<MatchEngine>(new MatchEngine(std::make_unique<State>(std::move(built).value()))),
          {}};
}

MatchEngine::MatchEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
MatchEngine::~MatchEngine() = default;

bool MatchEngine::should_block(std::string_view url, std::string_view frame_url, std::string_view type) {
  const auto result = state_->engine.check(url, frame_url, type, "get");
  return result && result->blocked();
}

}  // namespace tirn::bench
