/*
 * Turns the server's JSON text into a SignedConfigData, filling in a default wherever the document
 * gives nothing usable. parseSignedConfig() parses the text, passes the root object to one reader
 * per section and sorts the lists last; text that is no JSON object gives defaultLocalConfig()
 * instead. The readers fetch members through small typed accessors, so each default stands beside
 * the field it fills. Picture and package addresses pass through resolveMediaURL(), which needs
 * the server's address to complete a relative path.
 */
#include "app/services/signed_config.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/services/config_json.h"

namespace tirn::services {
namespace {

using Json = nlohmann::json;

// The member `key` of `object`, or null when it is absent.
const Json* member(const Json& object, const char* key) {
  // The pointer leads into the parsed document and is valid only as long as that lives. A member
  // holding JSON null counts as present; the readers' kind checks reject it.
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Each reader below gives none when the key is missing or holds another
// kind than the one it reads; the caller supplies the default.
std::optional<std::string> stringAt(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> intAt(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value ? jsonInt64(*value) : std::nullopt;
}

std::optional<bool> boolAt(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) {
    // The numbers 0 and 1 count as booleans, 1.0 included; 2 or the text "true" gives none, so the
    // caller's default applies.
    double number = value->get<double>();
    if (number == 0) return false;
    if (number == 1) return true;
  }
  return std::nullopt;
}

// An array whose every element satisfies `kind`; a single stray element
// makes the whole array count as missing.
template <typename Kind>
const Json* arrayAt(const Json& object, const char* key, Kind kind) {
  // An empty array passes, since no element fails, and so differs from a missing one.
  const Json* value = member(object, key);
  if (!value || !value->is_array()) return nullptr;
  for (const Json& element : *value) {
    if (!kind(element)) return nullptr;
  }
  return value;
}

const Json* objectArrayAt(const Json& object, const char* key) {
  return arrayAt(object, key, [](const Json& e) { return e.is_object(); });
}

const Json* stringArrayAt(const Json& object, const char* key) {
  return arrayAt(object, key, [](const Json& e) { return e.is_string(); });
}

const Json* objectAt(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_object() ? value : nullptr;
}

}  // namespace

const std::vector<AdminPoster>& defaultPosters() {
  static const std::vector<AdminPoster> posters = {AdminPoster{
      .id = "poster_default_1",
      .title = "TAVIX Super App",
      .subtitle = "Explore, Install & Stream Ad-Free in One Place",
      .imageUrl = "",
      .showButton = true,
      .buttonText = "Get Started \u2192",
      .buttonSize = "medium",
      .buttonPlace = "bottom_left",
      .buttonLink = "tirn://open/browser",
      .sortOrder = 0,
  }};
  return posters;
}

namespace {

std::vector<AdminPoster> readPosters(const Json& root, std::string_view server) {
  std::vector<AdminPoster> posters;
  const Json* array = objectArrayAt(root, "posters");
  if (!array) return posters;
  // The index stands in for a missing id and a missing order: the third poster without either
  // becomes "poster_2" with order 2.
  std::int64_t position = 0;
  for (const Json& item : *array) {
    posters.push_back(AdminPoster{
        .id = stringAt(item, "id").value_or("poster_" + std::to_string(position)),
        .title = stringAt(item, "title").value_or(""),
        .subtitle = stringAt(item, "subtitle").value_or(""),
        .imageUrl = resolveMediaURL(stringAt(item, "image_url").value_or(""), server),
        .showButton = boolAt(item, "show_button").value_or(true),
        .buttonText = stringAt(item, "button_text").value_or(""),
        .buttonSize = stringAt(item, "button_size").value_or("medium"),
        .buttonPlace = stringAt(item, "button_place").value_or("bottom_left"),
        .buttonLink = stringAt(item, "button_link").value_or(""),
        .sortOrder = intAt(item, "sort_order").value_or(position),
    });
    ++position;
  }
  return posters;
}

std::vector<AdminShortcutPayload> readShortcuts(const Json& root, std::string_view server) {
  std::vector<AdminShortcutPayload> shortcuts;
  const Json* array = objectArrayAt(root, "shortcuts");
  if (!array) return shortcuts;
  // Starts at -1 because it is raised before any skip. A dropped entry still uses up its index:
  // when entry 0 is dropped, entry 1 without an order gets 1, not 0.
  std::int64_t position = -1;
  for (const Json& item : *array) {
    ++position;
    auto id = stringAt(item, "id");
    auto name = stringAt(item, "name");
    auto url = stringAt(item, "url");
    // These three have no default, so a missing or empty one drops the entry, though not the list.
    if (!id || id->empty() || !name || name->empty() || !url || url->empty()) continue;
    auto subtitle = stringAt(item, "description");
    // The second key is read only when the first is missing or no string; an empty first text is
    // kept.
    if (!subtitle) subtitle = stringAt(item, "subtitle");
    auto accent = stringAt(item, "accent_color");
    if (!accent) accent = stringAt(item, "accent_hex");
    shortcuts.push_back(AdminShortcutPayload{
        .id = *id,
        .name = *name,
        .subtitle = subtitle.value_or("Ad-Free App"),
        .url = *url,
        .iconUrl = resolveMediaURL(stringAt(item, "icon_url").value_or(""), server),
        .category = stringAt(item, "category").value_or("Social"),
        .accentHex = accent.value_or("purple"),
        .sortOrder = intAt(item, "sort_order").value_or(position),
    });
  }
  return shortcuts;
}

std::vector<AdminNotice> readNotices(const Json& root) {
  std::vector<AdminNotice> notices;
  const Json* array = objectArrayAt(root, "notices");
  if (!array) return notices;
  std::int64_t position = -1;
  for (const Json& item : *array) {
    ++position;
    AdminNotice notice{
        .id = stringAt(item, "id").value_or("notice_" + std::to_string(position)),
        .title = stringAt(item, "title").value_or(""),
        .message = stringAt(item, "message").value_or(""),
        .linkUrl = stringAt(item, "link_url").value_or(""),
        .linkLabel = stringAt(item, "link_label").value_or("Open"),
        .createdAt = intAt(item, "created_at").value_or(0),
    };
    if (notice.title.empty() && notice.message.empty()) continue;
    notices.push_back(std::move(notice));
  }
  return notices;
}

std::set<std::string> readDeletedBuiltins(const Json& root) {
  const Json* array = stringArrayAt(root, "deleted_builtins");
  // An empty first array still wins; the second key counts only when the first is missing, no
  // array or holds something other than strings.
  if (!array) array = stringArrayAt(root, "deleted_builtin_ids");
  std::set<std::string> ids;
  if (array) {
    for (const Json& id : *array) ids.insert(id.get<std::string>());
  }
  return ids;
}

AdminMaintenance readMaintenance(const Json& root) {
  // A missing section is read as an empty object, so the defaults below apply field by field in
  // both cases. It is static because m may refer to it.
  static const Json kEmpty = Json::object();
  const Json* object = objectAt(root, "maintenance");
  const Json& m = object ? *object : kEmpty;
  return AdminMaintenance{
      .enabled = boolAt(m, "enabled").value_or(false),
      .title = stringAt(m, "title").value_or("Scheduled Maintenance"),
      .message = stringAt(m, "message").value_or("Upgrading TAVIX servers right now."),
  };
}

// The default package path is resolved against the server just like a sent one. An empty text sent
// by the server stays empty, since defaults replace only missing or wrongly typed members.
AdminAppUpdate readAppUpdate(const Json& root, std::string_view server) {
  static const Json kEmpty = Json::object();
  const Json* object = objectAt(root, "app_update");
  const Json& u = object ? *object : kEmpty;
  return AdminAppUpdate{
      .androidVersionCode = intAt(u, "android_version_code").value_or(7),
      .androidVersionName = stringAt(u, "android_version_name").value_or("2.2.0"),
      .iosBuild = intAt(u, "ios_build").value_or(7),
      .iosVersion = stringAt(u, "ios_version").value_or("2.2"),
      .iosIpaUrl = resolveMediaURL(stringAt(u, "ios_ipa_url").value_or("/TirnApp.ipa"), server),
      .iosOtaUrl = stringAt(u, "ios_ota_url").value_or(""),
      .forceUpdate = boolAt(u, "force_update").value_or(false),
      .releaseNotes = stringAt(u, "release_notes").value_or(""),
  };
}

}  // namespace

// Stands in for the whole document when that is no JSON object. A readable document without these
// sections gets the readers' defaults instead, which differ in places: the package address is
// empty here but points to the server there.
SignedConfigData defaultLocalConfig() {
  return SignedConfigData{
      .posters = defaultPosters(),
      .adminShortcuts = {},
      .deletedBuiltins = {},
      .notices = {},
      .maintenance = {.enabled = false,
                      .title = "Scheduled Maintenance",
                      .message = "We are upgrading servers right now. Back shortly!"},
      .appUpdate = {.androidVersionCode = 7,
                    .androidVersionName = "2.2.0",
                    .iosBuild = 7,
                    .iosVersion = "2.2",
                    .iosIpaUrl = "",
                    .iosOtaUrl = "",
                    .forceUpdate = false,
                    .releaseNotes = ""},
      .activeServerUrl = "",
      .fallbackUrls = {},
  };
}

std::string resolveMediaURL(std::string_view value, std::string_view serverURL) {
  std::string path = trimWhitespaceAndNewlines(value);
  if (path.empty()) return "";
  if (path.starts_with("http://") || path.starts_with("https://")) return path;
  std::string server(serverURL);
  // Drops one trailing slash so that the join has just one: server "host/" with "a.png" or
  // "/a.png" gives "host/a.png" both times.
  if (server.ends_with('/')) server.pop_back();
  return path.starts_with('/') ? server + path : server + "/" + path;
}

SignedConfigData parseSignedConfig(std::string_view raw, std::string_view serverURL) {
  std::optional<Json> document = parseJsonDocument(raw);
  if (!document || !document->is_object()) return defaultLocalConfig();
  const Json& root = *document;

  SignedConfigData config;
  config.posters = readPosters(root, serverURL);
  // Missing, malformed and empty poster lists all end here, so the result holds at least one
  // poster; the shortcuts and notices may stay empty.
  if (config.posters.empty()) config.posters = defaultPosters();
  config.adminShortcuts = readShortcuts(root, serverURL);
  config.deletedBuiltins = readDeletedBuiltins(root);
  config.notices = readNotices(root);
  config.maintenance = readMaintenance(root);
  config.appUpdate = readAppUpdate(root, serverURL);
  if (const Json* cloud = objectAt(root, "cloud")) {
    config.activeServerUrl = trimWhitespaceAndNewlines(stringAt(*cloud, "active_server_url").value_or(""));
    if (const Json* urls = stringArrayAt(*cloud, "fallback_urls")) {
      for (const Json& url : *urls) {
        // get_ref() throws on another kind; stringArrayAt() has already checked every element.
        std::string trimmed = trimWhitespaceAndNewlines(url.get_ref<const std::string&>());
        if (trimmed.starts_with("http")) config.fallbackUrls.push_back(std::move(trimmed));
      }
    }
  }

  // Runs after the readers have filled in the orders. The sort is stable, so equal orders keep the
  // document's sequence: a second entry sent with order 0 stays behind a first one that took 0
  // from its index.
  std::stable_sort(config.posters.begin(), config.posters.end(),
                   [](const AdminPoster& a, const AdminPoster& b) { return a.sortOrder < b.sortOrder; });
  std::stable_sort(config.adminShortcuts.begin(), config.adminShortcuts.end(),
                   [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
  // Newest first; a notice without a time has 0 and goes behind those with a positive one.
  std::stable_sort(config.notices.begin(), config.notices.end(),
                   [](const AdminNotice& a, const AdminNotice& b) { return a.createdAt > b.createdAt; });
  return config;
}

}  // namespace tirn::services
