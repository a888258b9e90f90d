// MatchEngine over the full engine (engine/engine.h), the one the
// application builds: every list goes into one FilterSet (debug off), the
// network and cosmetic rules are built into one buffer with the optimizer
// on, and each request is decided by the engine's network check (method
// "get", no earlier match, exceptions not forced). The network-only mode
// builds just the network half (engine/network_engine.h) instead, to show
// what the cosmetic tables add to the build time and the memory.
#include "bench/tirn_match_engine.h"

#include <optional>
#include <utility>

#include "engine/engine.h"
#include "engine/lists.h"
#include "engine/network_engine.h"
#include "engine/request.h"

namespace tirn::bench {

struct MatchEngine::State {
  std::optional<Engine> full;
  std::optional<NetworkEngine> network;
};

bool MatchEngine::is_wired() { return true; }

MatchEngine::BuildResult MatchEngine::build(std::vector<std::string> list_texts, bool network_only) {
  FilterSet set(false);
  for (std::string& text : list_texts) set.add_filter_list(std::move(text));
  list_texts.clear();
  auto state = std::make_unique<State>();
  if (network_only) {
    auto built = NetworkEngine::from_filter_set(std::move(set), {.optimize = true});
    if (!built) return {nullptr, built.error().message()};
    state->network.emplace(std::move(built).value());
  } else {
    auto built = Engine::new_with_filter_set(std::move(set));
    if (!built) return {nullptr, built.error().message()};
    state->full.emplace(std::move(built).value());
  }
  return {std::unique_ptr<MatchEngine>(new MatchEngine(std::move(state))), {}};
}

MatchEngine::MatchEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
MatchEngine::~MatchEngine() = default;

bool MatchEngine::should_block(std::string_view url, std::string_view frame_url, std::string_view type) {
  const auto request = Request::create(url, frame_url, type, "get");
  if (!request) return false;
  const BlockerResult result = state_->full ? state_->full->check_network_request(*request)
                                            : state_->network->check_network_request(*request);
  return result.blocked();
}

}  // namespace tirn::bench
