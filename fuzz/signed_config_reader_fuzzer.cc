// Any bytes through the administration configuration reader, as the cache
// file or a verified reply could hold them: it must never fail, and what it
// returns keeps the record's promises (a poster always, complete shortcuts,
// notices newest first, server addresses beginning with "http").
//
// The reader is plain C++ without GTK or GLib, so its sources are compiled
// into this target directly: the fuzz build has no application library.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/services/config_json.cc"
#include "app/services/signed_config.cc"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tirn::services;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte picks the server address the paths are resolved against.
  static constexpr std::string_view kServers[] = {"https://cfg.example", "https://cfg.example/", "", "/",
                                                  " http://x// "};
  std::string_view server = kServers[size ? data[0] % std::size(kServers) : 0];
  if (size) input.remove_prefix(1);

  SignedConfigData config = parseSignedConfig(input, server);
  if (config.posters.empty()) std::abort();
  for (const auto& shortcut : config.adminShortcuts) {
    if (shortcut.id.empty() || shortcut.name.empty() || shortcut.url.empty()) std::abort();
  }
  for (const auto& notice : config.notices) {
    if (notice.title.empty() && notice.message.empty()) std::abort();
  }
  if (!std::is_sorted(config.notices.begin(), config.notices.end(),
                      [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; }))
    std::abort();
  if (!std::is_sorted(config.posters.begin(), config.posters.end(),
                      [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; }))
    std::abort();
  for (const auto& url : config.fallbackUrls) {
    if (!url.starts_with("http")) std::abort();
  }
  // The same bytes as one media path.
  std::string resolved = resolveMediaURL(input, server);
  if (!resolved.empty() && trimWhitespaceAndNewlines(input).empty()) std::abort();
  return 0;
}
