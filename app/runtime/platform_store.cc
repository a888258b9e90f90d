/*
 * Keeps the published catalog, with the built-in entries first and the user's own after them, and
 * stores just the latter. Construction loads the list; each edit copies it, changes the copy,
 * publishes that and then saves. Stored elements that could not be read are held aside and written
 * back with every save, so an edit does not erase them.
 */
#include "app/runtime/platform_store.h"

#include <glib.h>

#include <algorithm>

#include "platform/gobject_ptr.h"
#include "platform/text.h"

namespace tirn::runtime {
namespace {

// The first eight characters of a UUID are the hex digits before its first dash, giving ids such
// as "custom_1B9D6BCD".
std::string newCustomId() {
  platform::GCharPtr uuid(g_uuid_string_random());
  std::string text = uuid.str().substr(0, 8);
  for (char& c : text) c = g_ascii_toupper(c);
  return "custom_" + text;
}

}  // namespace

PlatformStore::PlatformStore(platform::UserDefaults& defaults) : defaults_(defaults) { load(); }

void PlatformStore::load() {
  std::vector<TirnPlatform> entries = TirnPlatform::builtIns();
  // Loading rebuilds this list from the defaults; without the clear, a second load would hold each
  // unreadable element twice.
  unreadable_.clear();
  if (std::optional<nlohmann::json> stored = defaults_.value(storageKey)) {
    if (stored->is_array()) {
      for (const nlohmann::json& element : *stored) {
        if (std::optional<TirnPlatform> platform = TirnPlatform::fromJson(element)) {
          entries.push_back(std::move(*platform));
        } else {
          unreadable_.push_back(element);
        }
      }
    } else {
      // Not a list at all: kept whole, as one element of the next save.
      unreadable_.push_back(std::move(*stored));
    }
  }
  // Published once, when the list is complete, so observers never see a partly loaded catalog.
  platforms.set(std::move(entries));
}

void PlatformStore::addCustomPlatform(const std::string& name, const std::string& rawURL,
                                      const std::string& subtitle, const std::string& icon,
                                      const std::string& accent) {
  // A name of nothing but whitespace adds no entry, and neither publishes nor saves.
  std::string trimmed = platform::trimWhitespaceAndNewlines(name);
  if (trimmed.empty()) return;
  // The false isBuiltIn is what lets saveCustom store the entry and removeCustomPlatform delete
  // it.
  TirnPlatform entry{.id = newCustomId(),
                     .name = std::move(trimmed),
                     .subtitle = subtitle,
                     .urlString = normalizeURL(rawURL).absoluteString(),
                     .systemIcon = icon,
                     .accentHex = accent,
                     .isBuiltIn = false,
                     .iconUrl = std::nullopt,
                     .categoryOverride = std::nullopt,
                     .isAdminDynamic = std::nullopt};
  std::vector<TirnPlatform> entries = platforms.get();
  entries.push_back(std::move(entry));
  platforms.set(std::move(entries));
  saveCustom();
}

void PlatformStore::removeCustomPlatform(const std::string& id) {
  std::vector<TirnPlatform> entries = platforms.get();
  // remove_if moves the kept entries forward in their order and returns the new end. A built-in
  // entry with the same id is kept, and when nothing matched the function returns without
  // publishing or saving.
  auto removed = std::remove_if(entries.begin(), entries.end(),
                                [&](const TirnPlatform& entry) { return !entry.isBuiltIn && entry.id == id; });
  if (removed == entries.end()) return;
  entries.erase(removed, entries.end());
  platforms.set(std::move(entries));
  saveCustom();
}

void PlatformStore::saveCustom() {
  nlohmann::json array = nlohmann::json::array();
  for (const TirnPlatform& entry : platforms.get()) {
    if (!entry.isBuiltIn) array.push_back(nlohmann::json(entry.toJson()));
  }
  // Unreadable elements go after the readable ones, so a stored [A, bad, B] is saved as [A, B,
  // bad].
  for (const nlohmann::json& element : unreadable_) array.push_back(element);
  defaults_.set(storageKey, std::move(array));
}

platform::Url PlatformStore::normalizeURL(std::string_view text) {
  std::string trimmed = platform::trimWhitespaceAndNewlines(text);
  if (trimmed.starts_with("http://") || trimmed.starts_with("https://")) {
    if (auto url = platform::Url::parse(trimmed)) return *url;
  }
  if (trimmed.find('.') != std::string::npos && trimmed.find(' ') == std::string::npos) {
    if (auto url = platform::Url::parse("https://" + trimmed)) return *url;
  }
  // Text that cannot be encoded becomes an empty query, leaving just the search prefix to parse.
  std::string query = platform::percentEncodeForQuery(trimmed).value_or("");
  if (auto url = platform::Url::parse(kSearchQueryPrefix + query)) return *url;
  // The encoded query holds only URL characters, so this is not reached;
  // the home page keeps the promise of always giving a URL.
  return *platform::Url::parse(kSearchHomeURL);
}

}  // namespace tirn::runtime
