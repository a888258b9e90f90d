// The hub's catalog per keystroke: merging the stored catalog with the
// server's shortcuts and narrowing it by the chip and the typed text, as the
// hub does on every change of the search field.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/home/home_catalog.h"

namespace {

using tirn::services::SignedConfigData;
using tirn::services::AdminShortcutPayload;
using tirn::runtime::TirnPlatform;

std::vector<TirnPlatform> storedCatalog(int userSites) {
  std::vector<TirnPlatform> stored = TirnPlatform::builtIns();
  for (int i = 0; i < userSites; ++i) {
    TirnPlatform site;
    site.id = "custom_" + std::to_string(10000000 + i);
    site.name = "My Site " + std::to_string(i);
    site.subtitle = "A site added by hand";
    site.urlString = "https://site" + std::to_string(i) + ".example/";
    site.systemIcon = "globe";
    site.accentHex = "green";
    stored.push_back(site);
  }
  return stored;
}

SignedConfigData configWithShortcuts(int count) {
  SignedConfigData config;
  config.deletedBuiltins = {"facebook"};
  for (int i = 0; i < count; ++i) {
    config.adminShortcuts.push_back(AdminShortcutPayload{.id = "server_" + std::to_string(i),
                                                 .name = "Server Tool " + std::to_string(i),
                                                 .subtitle = "From the server",
                                                 .url = "https://tool" + std::to_string(i) + ".example/",
                                                 .category = "Tools"});
  }
  config.adminShortcuts.push_back(AdminShortcutPayload{.id = "reddit", .name = "Reddit (server)"});
  return config;
}

// One keystroke of typing "youtube music": the merge and the filter with
// the text typed so far.
void BM_FilterPerKeystroke(benchmark::State& state) {
  const auto stored = storedCatalog(static_cast<int>(state.range(0)));
  const SignedConfigData config = configWithShortcuts(static_cast<int>(state.range(1)));
  const std::string typed = "youtube music";
  std::size_t keystroke = 0;
  for (auto _ : state) {
    std::string query = typed.substr(0, keystroke % typed.size() + 1);
    auto filtered = tirn::home::filterPlatforms(tirn::home::mergePlatforms(stored, config), "All", query);
    benchmark::DoNotOptimize(filtered.data());
    ++keystroke;
  }
  state.SetLabel(std::to_string(stored.size()) + " stored, " + std::to_string(config.adminShortcuts.size()) +
                 " shortcuts");
}
BENCHMARK(BM_FilterPerKeystroke)->Args({0, 0})->Args({20, 5})->Args({200, 50})->Unit(benchmark::kMicrosecond);

}  // namespace
