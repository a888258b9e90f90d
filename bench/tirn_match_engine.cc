// Stand-in implementation of MatchEngine: NOT WIRED TO THE ENGINE YET.
//
// It builds nothing and blocks nothing, so tirn-match already compiles and
// runs end to end (argument parsing, timing, decisions file). To wire it:
//   - State holds the built engine (tirn::Engine);
//   - build(): fill a FilterSet (debug off) with one
//     FilterSet::add_filter_list(text, default ParseOptions) per text, then
//     Engine::new_with_filter_set(std::move(set));
//   - should_block(): Request::new(url, frame_url, type, "get"); a
//     RequestError is "not blocked"; otherwise take
//     Engine::check_network_request(request) and answer
//     important || (filter present && exception absent);
//   - is_wired(): return true.
#include "bench/tirn_match_engine.h"

#include <utility>

namespace tirn::bench {

struct MatchEngine::State {};

bool MatchEngine::is_wired() { return false; }

MatchEngine::BuildResult MatchEngine::build(std::vector<std::string> list_texts) {
  // The texts are dropped here, as the real build releases them once the
  // engine holds its own tables.
  list_texts.clear();
  return {std::unique_ptr<MatchEngine>(new MatchEngine(std::make_unique<State>())), {}};
}

MatchEngine::MatchEngine(std::unique_ptr<State> state) : state_(std::move(state)) {}
MatchEngine::~MatchEngine() = default;

bool MatchEngine::should_block(std::string_view, std::string_view, std::string_view) { return false; }

}  // namespace tirn::bench
