/*
 * Sorts link texts into catalog entries, browser addresses or nothing, using one check for what
 * counts as a web address. A link is tried as an entry first and as an address second, and a
 * rejected one gives a default LinkTarget instead of an error.
 */
#include "app/home/home_links.h"

#include "platform/text.h"

namespace tirn::home {
namespace {

constexpr std::string_view kOpenPrefix = "tirn://open/";

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr() stops at the end of the text, so a shorter text simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::optional<platform::Url> webAddress(std::string_view text, bool allowHttp) {
  std::optional<platform::Url> url = platform::Url::parse(text);
  if (!url) return std::nullopt;
  bool schemeOk = url->scheme() == "https" || (allowHttp && url->scheme() == "http");
  if (!schemeOk || !url->host() || url->host()->empty()) return std::nullopt;
  return url;
}

}  // namespace

LinkTarget resolveDynamicLink(std::string_view link, const std::vector<runtime::TirnPlatform>& merged) {
  LinkTarget nothing;
  std::string text = platform::trimWhitespaceAndNewlines(link);
  if (text.empty()) return nothing;
  std::string lower = platform::lowercased(text);
  for (std::string_view refused : {"javascript:", "data:", "file:", "vbscript:"}) {
    if (startsWith(lower, refused)) return nothing;
  }
  if (startsWith(text, kOpenPrefix)) {
    std::string_view id = std::string_view(text).substr(kOpenPrefix.size());
    for (const runtime::TirnPlatform& entry : merged) {
      if (platform::equalsIgnoringCase(entry.id, id)) {
        return LinkTarget{LinkTarget::Kind::kPlatform, entry, std::nullopt};
      }
    }
    // No entry: read on as an address, whose scheme is then refused.
  }
  const runtime::TirnPlatform* browser = nullptr;
  for (const runtime::TirnPlatform& entry : merged) {
    if (entry.id == "browser") {
      browser = &entry;
      break;
    }
  }
  // Without a browser entry there is nowhere to load an address, however valid it is.
  if (!browser) return nothing;
  // Text that already has a scheme keeps it, so an http link is refused below, not upgraded.
  if (text.find("://") == std::string::npos) text = "https://" + text;
  std::optional<platform::Url> url = webAddress(text, /*allowHttp=*/false);
  if (!url) return nothing;
  return LinkTarget{LinkTarget::Kind::kBrowser, *browser, std::move(url)};
}

bool isHttpsAddress(std::string_view text) { return webAddress(text, false).has_value(); }
bool isWebImageAddress(std::string_view text) { return webAddress(text, true).has_value(); }

}  // namespace tirn::home
