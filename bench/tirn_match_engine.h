// MatchEngine: the one engine tirn-match measures, seen through the two
// calls the benchmark needs (build from list texts, decide one request).
//
// Keeping the measuring program behind this small interface lets it build
// and run before the engine's network matching is wired in; only
// tirn_match_engine.cc knows the engine's own types.
//
// What can be relied on:
// - build() takes ownership of the list texts, in list order, and never
//   throws; a failure is reported through `error` with no engine returned.
// - should_block() accepts any bytes in its three texts and never throws;
//   a request the engine cannot parse is "not blocked".
// - is_wired() is false while the implementation is a stand-in that blocks
//   nothing; tirn-match then warns on standard error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tirn::bench {

class MatchEngine {
 public:
  struct BuildResult {
    std::unique_ptr<MatchEngine> engine;  // null on failure
    std::string error;                    // why, when engine is null
  };

  static bool is_wired();
  // `network_only` builds the network rules alone (no cosmetic tables).
  static BuildResult build(std::vector<std::string> list_texts, bool network_only = false);

  MatchEngine(const MatchEngine&) = delete;
  MatchEngine& operator=(const MatchEngine&) = delete;
  ~MatchEngine();

  // True when the request is blocked: a blocking rule applies and no
  // exception does, or an important rule applies.
  bool should_block(std::string_view url, std::string_view frame_url, std::string_view type);

 private:
  struct State;
  explicit MatchEngine(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tirn::bench
