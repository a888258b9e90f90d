// Stand-in implementation of MatchEngine: NOT WIRED TO THE ENGINE YET.
//
// It builds nothing and blocks nothing, so tirn-match already compiles and
// runs end to end (argument parsing, timing, decisions file). To wire it:
//   - State holds the built engine (tirn::Engine);
//   - build(): fill a tirn::FilterSet (engine/lists.h, debug off) with one
//     add_filter_list(std::move(text)) per text, in order, then build the
//     engine from the set with optimisation on;
//   - should_block(): tirn::Request::create(url, frame_url, type, "get")
//     (engine/request.h); an error is "not blocked"; otherwise ask the
//     engine's network check and answer
//     important || (a blocking rule applied && no exception applied);
//   - is_wired(): return true.
// bench/check_tirn_match.py (ctest tirn_match_smoke) then also checks the
// verdicts of a few sample requests.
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
