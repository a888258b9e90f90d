// List text plus one request through the whole network decision: building
// the engine (line classes, parsing, routing, list building, optimizer,
// flat buffer), then the Blocker's decision and the generic-hiding check.
// Any bytes must give an answer without crashing, and the answer must hold
// together.
//
// Input: one flag byte (bit 0: debug build, bit 1: optimizer off, bit 2:
// hosts format), then NUL-separated fields: list text, request address,
// source address, request type, method. Missing fields are empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/network_engine.h"

namespace {

std::vector<std::string_view> fields(std::string_view rest, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < count) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) break;
    out.push_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  out.push_back(rest);
  out.resize(count);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const auto parts = fields(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), 5);

  tirn::FilterSet set((flags & 1) != 0);
  tirn::ParseOptions options;
  if ((flags & 4) != 0) options.format = tirn::FilterFormat::kHosts;
  set.add_filter_list(std::string(parts[0]), options);
  auto engine = tirn::NetworkEngine::from_filter_set(std::move(set), {.optimize = (flags & 2) == 0});
  if (!engine) return 0;

  const auto result = engine->check(parts[1], parts[2], parts[3], parts[4]);
  if (result) {
    // An important rule is a blocking rule, and an important decision
    // never asks the exception list nor removes parameters.
    if (result->important && (!result->filter || result->exception || result->rewritten_url)) std::abort();
    if (result->blocked() && !result->filter) std::abort();
    // A second check of the same request gives the same answer (the regex
    // cache changes nothing but speed).
    const auto again = engine->check(parts[1], parts[2], parts[3], parts[4]);
    if (!again || !(*again == *result)) std::abort();
  }
  (void)engine->check_generic_hide(parts[1]);
  return 0;
}
