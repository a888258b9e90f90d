/*
 * Builds a script that hides the page elements matching a list of CSS selectors, and keeps such
 * scripts by page host. The builder and the cache do not call each other: the cache holds whatever
 * text it is handed. Lookup and store derive their key through the same function, so pages that
 * differ just in path or in the host's letter case share one entry.
 */
#include "app/runtime/cosmetic_style_cache.h"

#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "platform/url.h"

namespace tirn::runtime {

std::string cosmeticStyleScript(const std::vector<std::string>& hideSelectors) {
  if (hideSelectors.empty()) return {};
  std::string array;
  try {
    array = nlohmann::json(hideSelectors).dump();
  } catch (const nlohmann::json::exception&) {
    return {};  // not UTF-8: nothing the page could read back
  }
  // "/" only occurs inside the JSON strings; escaped, a selector can never
  // close a script element around the text.
  std::string escaped;
  escaped.reserve(array.size() + 8);
  for (char c : array) {
    if (c == '/') escaped += '\\';
    escaped += c;
  }
  std::string script = "(function() {\n";
  // The JSON array doubles as a JavaScript array literal, and "\/" inside its strings reads back
  // as "/".
  script += "  var sel = " + escaped + ";\n";
  script += "  var s = document.getElementById('__tirn_dynamic_css__') || document.createElement('style');\n";
  script += "  s.id = '__tirn_dynamic_css__';\n";
  script += "  s.textContent = sel.join(', ') + ' { display: none !important; }';\n";
  // appendChild moves an element that is already in the page, so a second run still leaves one
  // style element.
  script += "  (document.head || document.documentElement).appendChild(s);\n";
  script += "})();";
  return script;
}

std::optional<std::string> CosmeticStyleCache::hostKey(const std::string& pageUrl) {
  std::optional<platform::Url> url = platform::Url::parseLenient(pageUrl);
  if (!url || !url->host() || url->host()->empty()) return std::nullopt;
  return platform::lowercased(*url->host());
}

std::optional<std::string> CosmeticStyleCache::cachedCosmeticJS(const std::string& pageUrl) const {
  std::optional<std::string> key = hostKey(pageUrl);
  if (!key) return std::nullopt;
  auto found = entries_.find(*key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void CosmeticStyleCache::storeCosmeticJS(std::string script, const std::string& pageUrl) {
  std::optional<std::string> key = hostKey(pageUrl);
  if (!key) return;
  // Emptied whole: no bookkeeping per entry.
  if (entries_.size() >= kMaxEntries) entries_.clear();
  entries_[*key] = std::move(script);
}

}  // namespace tirn::runtime
