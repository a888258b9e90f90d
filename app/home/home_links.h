// Where a link from the administration configuration (a notice's link, a
// poster's button) leads, and which server addresses Tirn may open, load or
// adopt. The configuration is signed but its addresses are still outside
// input: only web addresses of the expected schemes are used.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/tirn_platform.h"
#include "platform/url.h"

namespace tirn::home {

struct LinkTarget {
  enum class Kind { kNothing, kPlatform, kBrowser };
  Kind kind = Kind::kNothing;
  runtime::TirnPlatform platform;      // kPlatform: the entry; kBrowser: the "browser" entry
  std::optional<platform::Url> url;    // kBrowser: the address to load
};

// "tirn://open/<id>" (case-sensitive prefix) opens the first entry of
// `merged` whose id matches ignoring case; anything else is read as a web
// address (with "https://" put in front when it has no "://") for the
// browser entry. Script, data, file and vbscript links, texts that are no
// URL and schemes other than https lead nowhere.
LinkTarget resolveDynamicLink(std::string_view link, const std::vector<runtime::TirnPlatform>& merged);

// An https address that parses and names a host.
bool isHttpsAddress(std::string_view text);
// An http or https address that parses and names a host (poster pictures).
bool isWebImageAddress(std::string_view text);
// The server address the configuration asks updates to use: https only.
inline bool isAdoptableServerAddress(std::string_view text) { return isHttpsAddress(text); }

}  // namespace tirn::home
